#include "luasource/internal/LuaEscapes.h"

#include <algorithm>

#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

std::string_view LuaNamed(LuaVersion version) {
    switch (version) {
        case LuaVersion::Lua51: return "Lua 5.1";
        case LuaVersion::Lua52: return "Lua 5.2";
        case LuaVersion::Lua53: return "Lua 5.3";
        case LuaVersion::Lua54: return "Lua 5.4";
        case LuaVersion::LuaJit: return "LuaJIT";
    }
    return "Lua 5.4";
}

namespace {

// Continuation bytes are taken from the low end while the code is wider than
// the lead byte can still hold; each one leaves the lead a bit less room.
// The bytes \u{code} stands for, as Lua writes them: UTF-8, stretched to six
// bytes for codes past U+10FFFF where the Lua takes them.
void WriteLuaUtf8(LuaEscape& escape, std::uint32_t code) {
    if (code < 0x80) {
        escape.Bytes[0] = static_cast<char>(code);
        escape.Count = 1;
        return;
    }
    char written[8];
    std::size_t count = 0;
    std::uint32_t leadRoom = 0x3F;
    do {
        written[7 - count++] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
        leadRoom >>= 1;
    } while (code > leadRoom);
    written[7 - count++] = static_cast<char>(((~leadRoom << 1) | code) & 0xFF);
    std::copy_n(written + 8 - count, count, escape.Bytes.begin());
    escape.Count = static_cast<std::uint8_t>(count);
}

// Reads the escape once its end is known, for one Lua.
class EscapeReader {
public:
    EscapeReader(std::string_view text, LuaVersion version) : version_(version) { escape_.Text = text; }

    LuaEscape Whole(std::size_t end) {
        escape_.Text = escape_.Text.substr(0, end);
        escape_.Length = end;
        return escape_;
    }
    LuaEscape Byte(char byte, EscapeKind kind = EscapeKind::Bytes) {
        escape_.Kind = kind;
        escape_.Bytes[0] = byte;
        escape_.Count = 1;
        return Whole(escape_.Text.size());
    }
    // The Lua reads what follows the backslash as plain characters.
    LuaEscape AsText(EscapeKind kind, std::size_t end) {
        escape_.Kind = kind;
        Whole(end);
        escape_.Length = 1;
        return escape_;
    }
    // LuaJIT gives one reason for every escape it refuses.
    LuaEscape Refuse(std::size_t length, std::size_t end, std::string_view why) {
        escape_.Kind = EscapeKind::Refused;
        escape_.Why = version_ == LuaVersion::LuaJit ? "invalid escape sequence" : why;
        Whole(end);
        escape_.Length = length;
        return escape_;
    }

    LuaEscape Hex(std::size_t end) {
        const std::string_view text = escape_.Text;
        if (!ReadsHexAndSkip(version_)) return AsText(EscapeKind::ReadAsText, end);
        if (end < 4) return Refuse(end, end, "hexadecimal digit expected");
        escape_.Text = text.substr(0, end);
        return Byte(static_cast<char>(HexDigitValue(text[2]) * 16 + HexDigitValue(text[3])));
    }

    // The code is read with room to spare, so that no run of digits wraps it
    // round to a code the Lua would take.
    LuaEscape CodePoint(std::size_t end) {
        const std::string_view text = escape_.Text;
        if (!ReadsCodePoints(version_)) {
            if (ReadsUnknownAsText(version_)) return AsText(end > 2 ? EscapeKind::ReadAsText : EscapeKind::Unknown, end);
            return Refuse(2, end, "invalid escape sequence");
        }
        if (end == 2) return Refuse(2, end, "missing '{'");
        std::size_t digits = 3;
        std::uint64_t code = 0;
        for (; digits < end && IsHexDigit(text[digits]); ++digits)
            code = std::min<std::uint64_t>(code * 16 + static_cast<std::uint64_t>(HexDigitValue(text[digits])), 1ull << 32);
        if (digits == 3) return Refuse(3, end, "hexadecimal digit expected");
        if (code > LargestCodePoint(version_)) return Refuse(digits, end, "UTF-8 value too large");
        if (digits == end) return Refuse(end, end, "missing '}'");
        if (RefusesSurrogates(version_) && code >= 0xD800 && code <= 0xDFFF) return Refuse(end, end, "invalid escape sequence");
        escape_.Kind = EscapeKind::Bytes;
        WriteLuaUtf8(escape_, static_cast<std::uint32_t>(code));
        return Whole(end);
    }

    // A character that must be escaped itself, or one Lua has no escape for.
    LuaEscape Other(std::size_t end) {
        if (!IsKept(escape_.Text[1]))
            return AsText(ReadsUnknownAsText(version_) ? EscapeKind::Character : EscapeKind::Unkept, end);
        if (ReadsUnknownAsText(version_)) return AsText(EscapeKind::Unknown, end);
        return Refuse(2, end, "invalid escape sequence");
    }

    LuaVersion version_;
    LuaEscape escape_;
};

// After "\u": a '{', its hex digits and the '}' that closes them, as far as
// they go; 0 when the text may go on.
std::size_t CodePointEnd(std::string_view text, bool complete) {
    if (text.size() == 2) return complete ? 2 : 0;
    if (text[2] != '{') return 2;
    std::size_t j = 3;
    while (j < text.size() && IsHexDigit(text[j])) ++j;
    if (j == text.size()) return complete ? j : 0;
    return text[j] == '}' ? j + 1 : j;
}

}  // namespace

LuaEscape ReadOtherLuaEscape(std::string_view text, bool complete, LuaVersion version, bool utf8) {
    EscapeReader reader(text, version);
    const char c = text[1];
    if (const char byte = SimpleEscaped(c); byte != '\0') {
        reader.escape_.Text = text.substr(0, 2);
        return reader.Byte(byte);
    }
    if (IsLineBreak(c)) {
        if (text.size() == 2 && !complete) return {};
        reader.escape_.Text = text.substr(0, 1 + LineBreakLength(text.substr(1)));
        return reader.Byte('\n', EscapeKind::Break);
    }
    switch (c) {
        case 'x': {
            std::size_t end = 2;
            while (end < text.size() && end < 4 && IsHexDigit(text[end])) ++end;
            if (end == text.size() && end < 4 && !complete) return {};
            return reader.Hex(end);
        }
        case 'z':
            if (!ReadsHexAndSkip(version)) return reader.AsText(EscapeKind::ReadAsText, 2);
            reader.escape_.Kind = EscapeKind::Skip;
            return reader.Whole(2);
        case 'u': {
            const std::size_t end = CodePointEnd(text, complete);
            return end == 0 ? LuaEscape{} : reader.CodePoint(end);
        }
        default: break;
    }
    std::size_t end = 2;
    if (static_cast<unsigned char>(c) >= 0x80 && utf8) {
        end = 1 + Utf8CharacterLength(text.data(), 1, text.size());
        if (end > text.size()) {
            if (!complete) return {};
            end = text.size();
        }
    }
    return reader.Other(end);
}

}  // namespace luasource
