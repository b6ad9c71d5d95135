// ScriptRewriter: a Lua script with its string literals escaped, decoded or checked, piece by piece.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "LuaLexer.h"
#include "OutputBuffer.h"

namespace luasource {

enum class ScriptMode { Encode, Decode, Check };

struct ScriptOptions {
    codepage::Encoding From = codepage::Encoding::Utf8;     // how the script is stored
    codepage::Encoding To = codepage::Encoding::Utf8;       // how it is written
    codepage::Encoding Strings = codepage::Encoding::Cp1251;  // what its strings hold when it runs
    ScriptMode Mode = ScriptMode::Encode;
};

// Something worth telling that does not stop the work: a problem in Check
// mode, a warning in Encode mode.
struct Finding {
    Place Where;
    std::string Message;
};

// Encode: in each string literal, every character whose bytes in Strings are
// not printable ASCII, and every raw control byte but tab, becomes \ddd of
// each byte; a long-bracket string that needs it becomes a quoted string with
// the same value, ending on the same line. Decode: escapes of non-ASCII bytes
// that make a character become that character. Check: nothing is written;
// each literal that Encode would change is a finding. Code and comments are
// only transcoded, so every token keeps its line.
//
// Throws codepage::ConversionError at the first fault (invalid UTF-8, a
// character with no form, an unfinished string or comment); the output of
// the pieces before it is then incomplete.
class ScriptRewriter : private LexerSink {
public:
    explicit ScriptRewriter(const ScriptOptions& options);

    // The output for this piece, valid until the next call.
    std::string_view Feed(std::string_view piece);
    std::string_view Finish();
    // The findings since the last call, in the order of the script.
    std::vector<Finding> TakeFindings();
    // For a script whose encoding is judged by its first character beyond
    // ASCII: until then it is read as From and written as To, which for ASCII
    // is all the same; this sets both, before that character is fed.
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

private:
    void Text(Region where, std::string_view text) override;
    void LineBreak(Region where, std::string_view text) override;
    void Open(Region where, std::string_view delimiter) override;
    void Close(Region where, std::string_view delimiter) override;
    void SkippedBreak(std::string_view text) override;
    void Escape(std::string_view text) override;
    void ByteOrderMark(std::string_view text) override;

    void CodeText(std::string_view text);
    void ShortStringText(std::string_view text);
    void LongStringText(std::string_view text);
    void CloseLongString(std::string_view delimiter);
    std::string_view Written();
    void DecodeEscape(std::string_view text);
    void FlushPendingEscapes();
    bool DecodePendingEscapes();

    void Transcode(std::string_view text);
    void AppendEscaped(const char* p, std::size_t length, char32_t code);
    std::size_t ReadCharacter(const char* p, const char* end, char32_t& code) const;
    std::size_t NeedsEscape(std::string_view text) const;
    void AppendIn(codepage::Encoding encoding, char32_t code, const char* at);
    void Report(const char* at, std::string message);
    void ReportLiteral(const char* at, char32_t code);
    [[noreturn]] void Fail(const char* at, const std::string& reason) const;

    ScriptOptions options_;
    LuaLexer lexer_;
    OutputBuffer out_;
    char lastOut_ = '\0';  // the last byte of the pieces before this one
    std::vector<Finding> findings_;
    bool literalReported_ = false;
    bool inNonAsciiCode_ = false;

    // Encode holds one long-bracket string until it closes, to know whether it must change.
    std::string longOpen_;
    std::string longSkipped_;
    char beforeLong_ = '\0';  // the byte written just before the bracket opened
    std::string longBody_;
    bool longNeedsEscape_ = false;

    // Decode holds the escapes that may still become one UTF-8 character.
    std::string pendingBytes_;
    std::vector<std::string> pendingEscapes_;
};

}  // namespace luasource
