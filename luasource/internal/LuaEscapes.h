// LuaEscapes: which backslash escapes each Lua reads in a string, and each escape read once, as the host's Lua reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoder/DecimalEscape.h"
#include "luasource/LuaVersion.h"
#include "luasource/internal/LuaCharacters.h"

namespace luasource {

// \xHH and \z came with 5.2, and LuaJIT took them.
constexpr bool ReadsHexAndSkip(LuaVersion version) { return version != LuaVersion::Lua51; }

// \u{...} came with 5.3, and LuaJIT took it; 5.2 refuses it.
constexpr bool ReadsCodePoints(LuaVersion version) {
    return version == LuaVersion::Lua53 || version == LuaVersion::Lua54 || version == LuaVersion::LuaJit;
}

// Lua 5.1 reads a backslash before a character it has no escape for as that
// character (\q is q, \xCF is xCF); every later Lua refuses it.
constexpr bool ReadsUnknownAsText(LuaVersion version) { return version == LuaVersion::Lua51; }

// 5.4 writes \u{} up to 31 bits in the old six-byte form of UTF-8; 5.3 and
// LuaJIT stop at U+10FFFF, and LuaJIT refuses the surrogates too.
constexpr std::uint32_t LargestCodePoint(LuaVersion version) {
    return version == LuaVersion::Lua54 ? 0x7FFFFFFF : 0x10FFFF;
}
constexpr bool RefusesSurrogates(LuaVersion version) { return version == LuaVersion::LuaJit; }

// "Lua 5.1" or "LuaJIT": the name a message gives the host.
std::string_view LuaNamed(LuaVersion version);

enum class EscapeKind : std::uint8_t {
    Bytes,       // stands for its Value: \n, \\, \65, \xCF, \u{41F}
    Break,       // a backslash and a line break, which stands for a LF
    Skip,        // \z, and each piece of the space it skips: stands for nothing
    TooLarge,    // a decimal escape past 255, which every Lua refuses
    Refused,     // refused by this Lua, for Why, which names Text's first Length bytes
    ReadAsText,  // Lua 5.1 reads the text after the backslash, where a later Lua reads an escape (\xCF, \z, \u{41F})
    Unknown,     // Lua 5.1 reads the character after the backslash, as it has no escape for it (\q)
    Character,   // Lua 5.1 reads the character after the backslash, one that must itself be escaped
    Unkept,      // the same from 5.2 on, which refuse it: the rewrites name the character
};

// One backslash sequence of a short string as the lexer cuts it and the
// host's Lua reads it: how long it is, what it stands for, and whether that
// Lua refuses it or reads it as text.
struct LuaEscape {
    std::string_view Text;
    EscapeKind Kind = EscapeKind::Bytes;
    std::uint8_t Count = 0;       // of Bytes
    std::array<char, 6> Bytes{};  // what Bytes and Break stand for
    // The part of Text that the escape takes; what follows it in Text is
    // read as plain characters (the text 5.1 reads after its backslash, the
    // '}' after a \u{} refused for its size).
    std::size_t Length = 0;
    std::string_view Why;  // for Refused, in the host's own words

    std::string_view Value() const { return {Bytes.data(), Count}; }
    std::string_view Rest() const { return Text.substr(Length); }
};

// The space after \z, line breaks included, which the string leaves out.
constexpr LuaEscape SkippedSpace(std::string_view text) {
    LuaEscape escape;
    escape.Text = text;
    escape.Kind = EscapeKind::Skip;
    escape.Length = text.size();
    return escape;
}

// ReadLuaEscape for a decimal escape, which every Lua reads alike. These are
// most of what an escaped script holds, so they are read where the lexer
// meets them, one escape built in place on every path.
inline LuaEscape ReadDecimalEscape(std::string_view text, bool complete) {
    LuaEscape escape;
    const DecimalDigits digits = ReadDecimalDigits(text.substr(1));
    const std::size_t end = 1 + digits.Length;
    if (end == text.size() && end < 4 && !complete) return escape;
    escape.Text = text.substr(0, end);
    escape.Length = end;
    if (digits.Value > 255) {
        escape.Kind = EscapeKind::TooLarge;
    } else {
        escape.Bytes[0] = static_cast<char>(digits.Value);
        escape.Count = 1;
    }
    return escape;
}

// What a backslash and one letter stand for where every Lua reads them
// alike, \n or \\ or \" say; '\0' for any other.
constexpr char SimpleEscaped(char c) {
    switch (c) {
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        case '\\':
        case '"':
        case '\'': return c;
        default: return '\0';
    }
}

// An escape of one byte that every Lua reads so (a decimal escape to 255, a
// simple one), at the start of text, at its backslash: its length and the
// byte; a length of 0 where it is another, or may go on past text.
struct OneByteEscape {
    std::size_t Length = 0;
    unsigned char Byte = 0;
};
// Inline wherever it is read: it is asked of every escape of most literals.
[[gnu::always_inline]] constexpr OneByteEscape ReadOneByteEscape(std::string_view text) {
    if (text.size() < 2) return {};
    // Three digits are most of them: a byte past 127, as escaping writes it.
    if (text.size() >= 4 && IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3])) {
        const int value = (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
        if (value > 255) return {};
        return {4, static_cast<unsigned char>(value)};
    }
    const DecimalDigits digits = ReadDecimalDigits({text.data() + 1, text.size() - 1});
    if (digits.Length == 0) {
        const char byte = SimpleEscaped(text[1]);
        if (byte == '\0') return {};
        return {2, static_cast<unsigned char>(byte)};
    }
    if (digits.Value > 255 || (digits.Length < 3 && digits.Length + 1 == text.size())) return {};
    return {1 + digits.Length, static_cast<unsigned char>(digits.Value)};
}

// ReadLuaEscape for every other escape.
LuaEscape ReadOtherLuaEscape(std::string_view text, bool complete, LuaVersion version, bool utf8);

// The escape that 'text' starts with, at its backslash and with at least one
// byte after it, as the given Lua reads it. 'complete': nothing follows
// 'text'; otherwise an escape that may go on past it has an empty Text, and
// more bytes must come. utf8: a character after the backslash is taken whole.
//
// Every Lua cuts an escape the same way but after \z: a backslash and a line
// break (CR LF as one), up to three digits, 'x' and up to two hex digits,
// 'u' and a braced code as far as it goes, or any one character. The whole
// of \u{41F} is one escape even where it is text, so that what a Lua reads
// it as can be told of it whole.
inline LuaEscape ReadLuaEscape(std::string_view text, bool complete, LuaVersion version, bool utf8) {
    return IsDigit(text[1]) ? ReadDecimalEscape(text, complete) : ReadOtherLuaEscape(text, complete, version, utf8);
}

}  // namespace luasource
