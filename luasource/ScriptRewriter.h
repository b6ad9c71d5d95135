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
    // How the script is stored, how it is written, what its strings hold when it runs.
    codepage::Encodings Encodings;
    ScriptMode Mode = ScriptMode::Encode;
};

enum class FindingKind {
    NeedsEscape,     // a literal that the escaping rewrite changes: at its first such character
    NonAsciiInCode,  // a character beyond ASCII outside strings and comments
    ByteOrderMark,   // the script starts with EF BB BF
    NoForm,          // a character with no form in the encoding it must be written in
    InvalidUtf8,     // bytes that are not UTF-8 in a script read as UTF-8
    Syntax,          // what every Lua rejects in a literal (unfinished, an escape over 255), or a long comment left open
};

// Something worth telling that does not stop the work: a problem in Check
// mode, a warning in Encode mode.
struct Finding {
    Place Where;
    std::string Message;
    FindingKind Kind = FindingKind::NeedsEscape;
    std::size_t Offset = 0;  // of Where, from the start of the script
    std::size_t Length = 0;  // bytes of the script it covers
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
// the pieces before it is then incomplete. ReadLiterals is built on it, so
// the two never disagree.
class ScriptRewriter : private LexerSink {
public:
    explicit ScriptRewriter(const ScriptOptions& options);

    // The output for this piece, valid until the next call.
    std::string_view Feed(std::string_view piece);
    std::string_view Finish();
    // A whole script in memory, in place of Feed and Finish.
    std::string_view Rewrite(std::string_view script);
    // The findings since the last call, in the order of the script.
    std::vector<Finding> TakeFindings();
    // For a script whose encoding is judged by its first character beyond
    // ASCII: until then it is read as From and written as To, which for ASCII
    // is all the same; this sets both, before that character is fed.
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

protected:
    // What the reader of literals needs to follow the rewrite and go on past
    // a fault: a fault is thrown as codepage::ConversionError, after its
    // kind and bytes are kept here.
    struct Fault {
        FindingKind Kind = FindingKind::Syntax;
        const char* At = nullptr;
        std::size_t Length = 0;
    };

    void Text(Region where, std::string_view text) override;
    void LineBreak(Region where, std::string_view text) override;
    void Open(Region where, std::string_view delimiter) override;
    void Close(Region where, std::string_view delimiter) override;
    void SkippedBreak(std::string_view text) override;
    void Escape(std::string_view text) override;
    void ByteOrderMark(std::string_view text) override;
    void Unfinished(std::string_view message, Place start, std::size_t startOffset, const char* stop) override;

    // Forgets a literal left open, so that nothing of it reaches the next one.
    void DropOpenLiteral();
    const Fault& LastFault() const { return fault_; }
    const LuaLexer& Lexer() const { return lexer_; }
    // What was written since the last call, which then drops it.
    std::string_view Written();
    void DropWritten();

private:

    void CodeText(std::string_view text);
    void ShortStringText(std::string_view text);
    void LongStringText(std::string_view text);
    void CloseLongString(std::string_view delimiter);
    std::string_view Output();
    void DecodeEscape(std::string_view text);
    void FlushPendingEscapes();
    bool DecodePendingEscapes();

    void Transcode(std::string_view text);
    void AppendEscaped(const char* p, std::size_t length, char32_t code);
    std::size_t ReadCharacter(const char* p, const char* end, char32_t& code) const;
    std::size_t NeedsEscape(std::string_view text) const;
    void AppendIn(codepage::Encoding encoding, char32_t code, const char* at, std::size_t length);
    void Report(FindingKind kind, const char* at, std::size_t length, std::string message);
    void ReportLiteral(const char* at, std::size_t length, char32_t code);
    [[noreturn]] void Fail(FindingKind kind, const char* at, std::size_t length, const std::string& reason) const;

    ScriptOptions options_;
    LuaLexer lexer_;
    OutputBuffer out_;
    char lastOut_ = '\0';  // the last byte of the pieces before this one
    std::vector<Finding> findings_;
    mutable Fault fault_;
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
