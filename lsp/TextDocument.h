// TextDocument: an open document's UTF-8 text, and its byte offsets as LSP positions in the negotiated units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// What a position's character counts: bytes of UTF-8, UTF-16 code units
// (a character beyond U+FFFF is two), or characters.
enum class PositionEncoding { Utf8, Utf16, Utf32 };

struct Position {
    std::size_t Line = 0;
    std::size_t Character = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

struct PositionRange {
    Position Start;
    Position End;
};

// Lines end as LSP ends them: LF, CR LF, or a lone CR. (Lua also counts LF CR
// as one break; LSP sees two, and ranges follow LSP.)
class TextDocument {
public:
    explicit TextDocument(std::string text = {});

    const std::string& Text() const { return text_; }
    std::size_t LineCount() const { return lineStarts_.size(); }

    // A position past the end of its line means the line's end, and a line
    // past the last means the end of the text, as LSP asks. A position inside
    // a character (half a surrogate pair, a byte inside a UTF-8 sequence)
    // means that character's start, so that no edit ever splits one.
    std::size_t OffsetOf(Position position, PositionEncoding encoding) const;
    Position PositionOf(std::size_t offset, PositionEncoding encoding) const;

    // Replaces bytes [begin, end) and re-reads the lines.
    void Replace(std::size_t begin, std::size_t end, std::string_view text);

private:
    void IndexLines();
    std::size_t LineContentEnd(std::size_t line) const;

    std::string text_;
    std::vector<std::size_t> lineStarts_;  // the offset of each line's first byte
};

}  // namespace lsp
