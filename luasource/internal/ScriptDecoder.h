// ScriptDecoder: a Lua script with the escapes of its string literals written as the characters they make.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "luasource/internal/ScriptTranscoder.h"

namespace luasource {

// What the escape of each byte of a windows-1251 string becomes, written in
// one encoding: its character's bytes, or none where it stays as written.
struct DecodedByte {
    std::array<char, 4> Bytes{};
    std::size_t Length = 0;
};
using DecodedBytes = std::array<DecodedByte, 256>;
extern const DecodedBytes DecodedInUtf8;
extern const DecodedBytes DecodedInCp1251;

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
    // The escape of one byte of a windows-1251 string, such as most of an
    // escaped script's: written here, so that a mode over this one writes it with no call.
    void Escape(const LuaEscape& escape) override {
        if (escape.Kind == EscapeKind::Bytes && escape.Count == 1 && !holding_ &&
            options_.Encodings.Strings == codepage::Encoding::Cp1251) {
            DecodeCp1251Byte(static_cast<unsigned char>(escape.Bytes[0]), escape.Text);
            return;
        }
        OtherEscape(escape);
    }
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
    void OtherEscape(const LuaEscape& escape);
    void DecodeEscape(const LuaEscape& escape);
    // The escape of a byte of a windows-1251 string, text, becomes its
    // character from the table of the output's encoding, or stays as written;
    // none is pending there, as each byte is a character alone.
    void DecodeCp1251Byte(unsigned char byte, std::string_view text) {
        const DecodedByte& decoded = (options_.Encodings.To == codepage::Encoding::Utf8 ? DecodedInUtf8 : DecodedInCp1251)[byte];
        if (decoded.Length == 0) {
            out_.Append(text);
            return;
        }
        std::memcpy(out_.Room(decoded.Bytes.size()), decoded.Bytes.data(), decoded.Bytes.size());
        out_.Took(decoded.Length);
    }
    bool DecodePendingEscapes();
    // Most texts come with none pending: those cost no call.
    void FlushPendingEscapes() {
        if (!pendingEscapes_.empty()) WritePendingEscapes();
    }
    void WritePendingEscapes();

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
