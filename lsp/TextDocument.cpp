/*
 * Keeps a text in bytes with an index of its line starts, and converts between byte offsets and
 * protocol positions. The index must match the text, so each change to the text rebuilds it.
 */
#include "lsp/TextDocument.h"

#include <algorithm>
#include <cstring>

#include "codepage/Unicode.h"

namespace lsp {

namespace {

// How many units of the encoding a character of that many UTF-8 bytes takes.
std::size_t UnitsOf(std::size_t length, PositionEncoding encoding) {
    switch (encoding) {
    case PositionEncoding::Utf8: return length;
    // Four UTF-8 bytes mean a character above U+FFFF, which UTF-16 writes as a surrogate pair.
    case PositionEncoding::Utf16: return length == 4 ? 2 : 1;
    case PositionEncoding::Utf32: return 1;
    }
    return 1;
}

}  // namespace

TextDocument::TextDocument(std::string text) : text_(std::move(text)) { IndexLines(); }

void TextDocument::IndexLines() {
    lineStarts_.clear();
    lineStarts_.push_back(0);
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t i = 0;
    while (i < size) {
        // Most bytes are neither CR nor LF; let the library find the next LF fast.
        const void* lf = std::memchr(data + i, '\n', size - i);
        const std::size_t next = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
        const void* cr = std::memchr(data + i, '\r', next - i);
        if (cr != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
            // CR LF counts as one break and a lone CR as another: "a\r\nb\rc\n" gives the starts
            // 0, 3, 5 and 7, the last being an empty line.
            i = at + 1 < size && data[at + 1] == '\n' ? at + 2 : at + 1;
        } else if (lf != nullptr) {
            i = next + 1;
        } else {
            break;
        }
        lineStarts_.push_back(i);
    }
}

std::size_t TextDocument::LineContentEnd(std::size_t line) const {
    std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] : text_.size();
    // Comparing with the line's start keeps an empty line from eating the break of the line
    // before.
    if (end > lineStarts_[line] && text_[end - 1] == '\n') --end;
    if (end > lineStarts_[line] && text_[end - 1] == '\r') --end;
    return end;
}

std::size_t TextDocument::OffsetOf(Position position, PositionEncoding encoding) const {
    if (position.Line >= lineStarts_.size()) return text_.size();
    const std::size_t end = LineContentEnd(position.Line);
    std::size_t i = lineStarts_[position.Line];
    std::size_t units = 0;
    while (i < end) {
        const std::size_t length = codepage::Utf8Span(text_, i, end);
        units += UnitsOf(length, encoding);
        // A position inside a character goes back to its start: in UTF-16, with one letter before
        // a surrogate pair, Character 2 gives offset 1. One past the line gives the end of its
        // content.
        if (units > position.Character) break;
        i += length;
    }
    return i;
}

Position TextDocument::PositionOf(std::size_t offset, PositionEncoding encoding) const {
    offset = std::min(offset, text_.size());
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    // The first start is always 0, so upper_bound never returns the beginning and the subtraction
    // cannot wrap.
    const std::size_t line = static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
    // An offset within the line break is reported as the end of the line's content.
    const std::size_t end = std::min(offset, LineContentEnd(line));
    std::size_t units = 0;
    for (std::size_t i = lineStarts_[line]; i < end;) {
        const std::size_t length = codepage::Utf8Span(text_, i, end);
        units += UnitsOf(length, encoding);
        i += length;
    }
    return {line, units};
}

void TextDocument::Replace(std::size_t begin, std::size_t end, std::string_view text) {
    begin = std::min(begin, text_.size());
    // Begin is limited first because clamp needs its lower bound not above the upper; an end
    // before begin makes this an insertion.
    end = std::clamp(end, begin, text_.size());
    text_.replace(begin, end - begin, text);
    IndexLines();
}

}  // namespace lsp
