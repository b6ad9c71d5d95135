// ScriptDecoder: a Lua script with the escapes of its string literals written as the characters they make.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "luasource/internal/ScriptTranscoder.h"

namespace luasource {

// Escapes of non-ASCII bytes that make a character become that character,
// where the output encoding has it and a reader can see it; every other
// escape, and every literal's text, stays as written. Tells no findings: its
// output is the answer.
class ScriptDecoder : public ScriptTranscoder {
public:
    using ScriptTranscoder::ScriptTranscoder;

protected:
    void Text(Region where, std::string_view text) override;
    void Open(Region where, std::string_view delimiter) override;
    void Close(Region where, std::string_view delimiter) override;
    void SkippedBreak(std::string_view text) override;
    void Escape(const LuaEscape& escape) override;
    void Report(FindingKind, const char*, std::size_t, std::string) override {}
    std::size_t HeldFrom() const override { return holding_ ? heldFrom_ : NothingHeld; }
    void Shifted(std::size_t bytes, std::size_t) override { heldFrom_ -= holding_ ? bytes : 0; }

    // Plain strings (LexerSink::PlainString) of windows-1251 strings, whose
    // escapes each stand for a character alone: one is written as its events
    // would write it. Those of UTF-8 strings come event by event.
    bool TakesPlainLiterals() const { return options_.Encodings.Strings == codepage::Encoding::Cp1251; }
    void PlainLiteral(std::string_view literal);
    // Forgets a literal left open, so that nothing of it reaches the next one.
    void DropOpenLiteral();

private:
    void DecodeEscape(const LuaEscape& escape);
    void DecodeCp1251Byte(unsigned char byte, std::string_view text);
    bool DecodePendingEscapes();
    void FlushPendingEscapes();

    // The escapes that may still become one UTF-8 character.
    std::string pendingBytes_;
    std::vector<std::string> pendingEscapes_;
    // A literal with an escape that the host's Lua reads as text (\xCF in
    // 5.1) is left as written, whole: while such a Lua's literal is open, it
    // is written both ways, from heldFrom_ in the output and as written here.
    bool holding_ = false;
    bool readAsText_ = false;
    std::size_t heldFrom_ = 0;
    std::string asWritten_;
};

}  // namespace luasource
