// ScriptTranscoder: what every rewrite of a Lua script shares: code and comments, characters judged, findings, faults.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage/Encoding.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaLexer.h"
#include "luasource/internal/OutputBuffer.h"
#include "luasource/Finding.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// Everything outside string literals is the same in every mode: code and
// comments are only transcoded, so every token keeps its line, and a
// character beyond ASCII in code is told. Each mode is a class of its own
// that takes the literals (ScriptEscaper, ScriptChecker, ScriptDecoder).
//
// Throws codepage::TextFault at the first fault (invalid UTF-8, a
// character with no form, an unfinished string or comment); the output of
// the pieces before it is then incomplete.
class ScriptTranscoder : protected LexerSink {
public:
    // places: a lexer that another sink reads with, which tells this one
    // each event in turn and whose places are then this one's; by default
    // the transcoder reads with its own.
    explicit ScriptTranscoder(const ScriptOptions& options, const LuaLexer* places = nullptr);

    // As ScriptRewriter says, which hands each call to the class of its mode.
    std::string_view Feed(std::string_view piece);
    std::string_view Finish();
    std::string_view Rewrite(std::string_view script);
    std::vector<Finding> TakeFindings();
    // Whether an escape that only the literal view judges went by in a string so far.
    bool SawEscapeToJudge() const { return escapeToJudge_; }
    // Whether what waits for a later piece holds anything beyond ASCII.
    bool HoldsBeyondAscii() const;
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

protected:
    // What the reader of literals needs to follow the rewrite and go on past
    // a fault: a fault is thrown as codepage::TextFault, after its kind and
    // bytes are kept here.
    struct Fault {
        FindingKind Kind = FindingKind::Syntax;
        const char* At = nullptr;
        std::size_t Length = 0;
    };

    // Code and comments; a mode takes the strings' text and calls this for the rest.
    void Text(Region where, std::string_view text) override;
    void LineBreak(Region where, std::string_view text) override;
    void Open(Region where, std::string_view delimiter) override;
    void Close(Region where, std::string_view delimiter) override;
    // Refuses a backslash before a character that must be escaped, tells an
    // escape read as text, then writes the escape as it stands.
    void Escape(const LuaEscape& escape) override;
    void ByteOrderMark(std::string_view text) override;
    void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset,
                    const char* stop) override;

    // What Feed, Finish and Rewrite give of what was written: all of it,
    // unless a mode writes for itself alone.
    virtual std::string_view Shown(std::string_view written) const { return written; }
    // Where what is written must wait, for a mode that may yet take it back:
    // the bytes of out_ from HeldFrom, and the findings from FindingsHeldFrom,
    // go out with a later piece. Shifted says that the first bytes and
    // findings went, so that a mode's places in them move down.
    static constexpr std::size_t NothingHeld = static_cast<std::size_t>(-1);
    virtual std::size_t HeldFrom() const { return NothingHeld; }
    virtual std::size_t FindingsHeldFrom() const { return NothingHeld; }
    virtual void Shifted(std::size_t /*bytes*/, std::size_t /*findings*/) {}
    // The script has ended, or a fault is about to stop the rewrite: what is
    // held is settled (and may still throw, at the end).
    virtual void Ended() {}
    virtual void Faulted() {}
    // The lexer is done with a piece: what it told of it is still in memory, for the last time.
    virtual void PieceRead() {}
    // A finding made elsewhere, with its place, told with those of the rewrite.
    void Tell(Finding finding) { findings_.push_back(std::move(finding)); }
    // The findings not taken yet, for a mode that takes some back.
    std::vector<Finding>& Found() { return findings_; }
    virtual void Report(FindingKind kind, const char* at, std::size_t length, std::string message);

    // A backslash before a character that must itself be escaped (beyond
    // ASCII, a control byte), which Lua refuses from 5.2 on.
    void RefuseUnkept(std::string_view text) const;
    void TellEscapeReadAsText(std::string_view text);
    void Transcode(std::string_view text);
    // Reads the character at p, before end: returns its length, or throws
    // for bytes that are no character, at the place of the first.
    std::size_t CharacterAt(const char* p, const char* end, char32_t& code) const;
    void AppendIn(codepage::Encoding encoding, char32_t code, const char* at, std::size_t length);
    [[noreturn]] void Fail(FindingKind kind, const char* at, std::size_t length, const std::string& reason) const;
    void EndCodeRun() { inNonAsciiCode_ = false; }
    // The lexer of its own offers the mode its plain strings whole (LexerSink::PlainString).
    void OfferPlainStrings() { lexer_.OfferPlainStrings(true); }
    // The byte written last, in this piece or before it.
    char LastWritten() const { return out_.View().empty() ? lastOut_ : out_.View().back(); }

    const Fault& LastFault() const { return fault_; }
    // Whether an escape to judge went by since the last call.
    bool TakeEscapeToJudge() { return std::exchange(escapeToJudge_, false); }
    const LuaLexer& Lexer() const { return *places_; }
    // What was written since the last call, which then drops it: inline, as
    // a reader of literals drops what it wrote of each piece of code.
    std::string_view Written() { return out_.View(); }
    void DropWritten() {
        if (!out_.View().empty()) lastOut_ = out_.View().back();
        out_.Clear();
    }
    void WriteAsWritten(std::string_view bytes) { out_.Append(bytes); }
    // Text outside the strings that is written as it stands and tells
    // nothing (code of ASCII alone, a comment of whole characters in the
    // encoding it is written in), which a reader of literals would drop as
    // soon as written: as Text and DropWritten leave things, with no bytes copied.
    void PassAsWritten(std::string_view text) {
        if (text.empty()) return DropWritten();
        inNonAsciiCode_ = false;
        out_.Clear();
        lastOut_ = text.back();
    }

    ScriptOptions options_;
    OutputBuffer out_;

private:
    void CodeText(std::string_view text);
    template <class Lex>
    std::string_view Run(const Lex& lex);
    std::string_view Emitted();

    LuaLexer lexer_;
    const LuaLexer* places_;
    char lastOut_ = '\0';  // the last byte of the pieces before this one
    std::string carried_;    // what was held at the end of the last piece
    std::size_t gone_ = 0;   // the bytes of out_ that the last piece gave
    std::vector<Finding> findings_;
    mutable Fault fault_;
    bool inNonAsciiCode_ = false;
    bool escapeToJudge_ = false;
};

}  // namespace luasource
