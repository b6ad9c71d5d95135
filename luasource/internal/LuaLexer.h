// LuaLexer: finds the strings and comments of a Lua script as it streams past, by Lua's own rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codepage/TextPlace.h"
#include "luasource/LuaVersion.h"
#include "luasource/internal/LuaEscapes.h"

namespace luasource {

enum class Region { Code, Comment, ShortString, LongString };

// What the lexer finds, in order. The pieces put together are the script
// byte for byte, and each is valid only during the call.
class LexerSink {
public:
    virtual ~LexerSink() = default;
    // Text with no line break in it, except code that is all ASCII. A
    // comment's text includes its dashes and brackets.
    virtual void Text(Region where, std::string_view text) = 0;
    // One line break as Lua counts it: LF, CR, CR LF or LF CR.
    virtual void LineBreak(Region where, std::string_view text) = 0;
    // A string's delimiter: a quote, or a long bracket such as [==[ or ]==].
    virtual void Open(Region where, std::string_view delimiter) = 0;
    virtual void Close(Region where, std::string_view delimiter) = 0;
    // The line break right after a long bracket opens, which Lua leaves out of the string.
    virtual void SkippedBreak(std::string_view text) = 0;
    // A whole backslash sequence of a short string, read as the host's Lua
    // reads it, and the space that \z skips; the only piece that may hold
    // line breaks.
    virtual void Escape(const LuaEscape& escape) = 0;
    // A comment starts, long (--[==[) or to the end of its line; its text,
    // dashes and brackets included, follows as Text.
    virtual void CommentOpens(bool /*longComment*/) {}
    // A quoted string whole, its quotes included, where the lexer is asked
    // to offer such (OfferPlainStrings): one that closes on its line, in the
    // text being lexed, and holds only what a string keeps as written and
    // escapes of one byte that every Lua reads alike (ReadOneByteEscape).
    // A sink that takes it returns true and is told nothing else of it;
    // otherwise the string comes event by event.
    virtual bool PlainString(std::string_view /*literal*/) { return false; }
    // The bytes of a UTF-8 byte-order mark at the very start, in any encoding.
    virtual void ByteOrderMark(std::string_view text) = 0;
    // A string, long string or long comment that a line break or the end of
    // the text cuts off before it closes: the message names it, start and
    // startOffset say where it began, and stop is the byte it stops before.
    // A sink that returns goes on reading: code follows from stop.
    virtual void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset,
                            const char* stop) = 0;
};

// Strings, comments and long brackets as the given Lua reads them: they
// differ only in \z, which skips the space after it from 5.2 on and in
// LuaJIT. Otherwise what one version rejects is lexed as the others read it;
// each escape comes read, for those who judge it or take its value.
//
// A token may be cut anywhere between two pieces; the few bytes that cannot
// be judged yet (a '[' that may open a bracket, a CR that may pair with a LF,
// a character cut in two) wait for the next piece.
class LuaLexer {
public:
    // utf8: columns count characters, and a UTF-8 character is never split
    // between two pieces of text (one that the next byte cuts short comes
    // with that byte, a fault for the sink to stop at); otherwise every byte
    // is a character.
    LuaLexer(LexerSink& sink, bool utf8, LuaVersion version);

    void Feed(std::string_view piece);
    void Finish();
    // A whole text in one call, in place of Feed and Finish: every piece
    // reported then points into it.
    void Read(std::string_view whole);
    // The same choice as utf8 above, made again while the text so far is
    // ASCII, which counts the same either way.
    void CountUtf8(bool utf8) { utf8_ = utf8; }
    // Whether quoted strings of nothing the sink would look at are offered to it whole (LexerSink::PlainString).
    void OfferPlainStrings(bool offer) { offerPlain_ = offer; }

    // The line and column (from 1) of a byte of the piece being reported,
    // or of the last piece lexed, on its last line, until the next is fed.
    codepage::TextPlace PlaceOf(const char* p) const;
    // Where the line of the byte being reported starts, when that is in the
    // text being lexed (null before its first line break): the end of the
    // last line break of a code text that holds one.
    const char* LineStart() const { return lineStart_; }
    // Whether the text being reported is code the lexer found to be all
    // ASCII, which it knows of the runs of code it sends; false where it does not know.
    bool TextIsAscii() const { return asciiText_; }
    // The text being lexed, of which the byte being reported is one.
    std::string_view Lexed() const { return {p_, n_}; }
    // Its offset from the start of the whole text.
    std::size_t OffsetOf(const char* p) const { return offset_ + static_cast<std::size_t>(p - p_); }

private:
    enum class State { Start, FirstLine, Code, LineComment, LongComment, ShortString, Spaces, LongStringStart, LongString };
    static constexpr std::size_t NeedMore = static_cast<std::size_t>(-1);

    std::size_t Lex(std::string_view text, bool last);
    std::size_t LexStart(std::size_t i);
    std::size_t LexCode(std::size_t i);
    bool StartsNothing(std::size_t j) const;
    std::size_t LongBracketEnd(std::size_t i) const;
    std::size_t LexOpenBracket(std::size_t i);
    std::size_t LexDashes(std::size_t i);
    std::size_t LexLineComment(std::size_t i);
    std::size_t LexLongBody(std::size_t i, Region where);
    std::size_t LexCloseBracket(std::size_t i, Region where);
    std::size_t PlainStringEnd(std::size_t i) const;
    std::size_t LexShortString(std::size_t i);
    std::size_t LexEscape(std::size_t i);
    std::size_t LexSpaces(std::size_t i);
    std::size_t LexLongStringStart(std::size_t i);
    std::size_t LexBreak(std::size_t i, Region where);

    std::size_t BreakLength(std::size_t i) const;
    std::size_t WholeCharactersEnd(std::size_t from, std::size_t to) const;
    std::size_t EqualsAfter(std::size_t i) const;
    std::size_t EmitText(Region where, std::size_t from, std::size_t to);
    void BeginToken(std::size_t i, const char* kind);
    void NewLine(std::size_t next);
    void PlaceToken();
    void EndOfText();
    std::size_t Unfinished(std::size_t stop);

    LexerSink& sink_;
    bool utf8_;
    bool offerPlain_ = false;
    bool asciiText_ = false;
    State state_ = State::Start;
    char quote_ = 0;
    std::size_t level_ = 0;  // the number of '=' in the open long bracket

    // The text being lexed: the held-back bytes and the new piece, or the piece alone.
    const char* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t offset_ = 0;  // of p_[0] in the whole text
    bool last_ = false;
    std::string held_;
    std::string joined_;

    std::size_t line_ = 1;
    // Columns are counted only when asked for: from the line's start when it
    // is in the text being lexed, else from the characters counted before it.
    const char* lineStart_ = nullptr;
    std::size_t columnsBefore_ = 0;
    // Of the text lexed last, applied as the next starts, so that its places
    // can be asked for until then.
    std::size_t nextColumnsBefore_ = 0;
    std::size_t used_ = 0;
    mutable const char* countedTo_ = nullptr;
    mutable std::size_t countedColumns_ = 0;
    // Where the open string or comment began, for the error if it never ends.
    codepage::TextPlace tokenPlace_;
    std::size_t tokenOffset_ = 0;
    const char* tokenAt_ = nullptr;  // in the text being lexed, until its column is counted
    const char* tokenLineStart_ = nullptr;
    std::size_t tokenColumnsBefore_ = 0;
    const char* tokenKind_ = "";
    // Last, as it is read once an escape: the fields the lexer reads at every byte stay together.
    LuaVersion version_;
};

}  // namespace luasource
