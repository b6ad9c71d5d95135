/*
 * Works out the bytes of one literal in a single pass from left to right. ReadLiteralValue picks
 * the walk for quoted or long literals from the size of the opening. The steps under it take an
 * index, append what they read to one shared result and return the index where reading goes on. An
 * escape that is refused or too large adds no byte but leaves its span in the result, and the walk
 * continues after it. The result is moved out at the end, so a reader serves one call.
 */
#include "luasource/internal/LiteralValue.h"

#include <algorithm>
#include <cstdint>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "encoder/DecimalEscape.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaEscapes.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/ScriptTranscoder.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

using codepage::Encoding;

namespace {

// Reads one literal's body, appending what it holds.
class ValueReader {
public:
    ValueReader(std::string_view text, Encoding from, Encoding strings, LuaVersion version)
        : text_(text), from_(from), strings_(strings), version_(version) {}

    LiteralValueRead Quoted(std::size_t from, std::size_t to) {
        // The loop ends because each step returns an index beyond the one it was given, even for a
        // refused escape or bytes that are no character.
        for (std::size_t i = from; i < to;) i = text_[i] == '\\' ? Escape(i, to) : Character(i, to);
        return std::move(read_);
    }

    // The line break right after the opening bracket is not part of the
    // string, and every other break is read as one LF.
    LiteralValueRead Long(std::size_t from, std::size_t to) {
        std::size_t i = from;
        // At most one break is dropped here: a body that starts with two LFs still holds one LF.
        if (i < to && IsLineBreak(text_[i])) i += LineBreakLength(text_.substr(i, to - i));
        while (i < to) {
            if (IsLineBreak(text_[i])) {
                read_.Bytes += '\n';
                i += LineBreakLength(text_.substr(i, to - i));
            } else {
                i = Character(i, to);
            }
        }
        return std::move(read_);
    }

private:
    // A character as written, in the Strings encoding. Bytes that are no
    // character are passed over one at a time, as the rewrites stop there.
    std::size_t Character(std::size_t i, std::size_t to) {
        // ASCII is the same byte in both encodings. When no transcoding is needed, a character of
        // several bytes is copied over several calls, one byte each.
        if (static_cast<unsigned char>(text_[i]) < 0x80 || from_ == strings_) {
            read_.Bytes += text_[i];
            return i + 1;
        }
        const SourceCharacter character = ReadCharacter(text_.data() + i, text_.data() + to, from_);
        if (character.Length == 0) return i + 1;
        // A character that windows-1251 lacks adds nothing, but the index still moves past its
        // whole length.
        if (strings_ == Encoding::Utf8)
            codepage::AppendUtf8(read_.Bytes, character.Code);
        else if (const int byte = codepage::Cp1251FromUnicode(character.Code); byte >= 0)
            read_.Bytes += static_cast<char>(byte);
        return i + character.Length;
    }

    std::size_t Escape(std::size_t i, std::size_t to) {
        // A backslash that ends the body, as in a literal left open, adds nothing. The check also
        // keeps the next read from going past the body.
        if (i + 1 == to) return to;
        const char c = text_[i + 1];
        if (IsLineBreak(c)) {
            read_.Bytes += '\n';
            // Backslash, CR, LF is three bytes of source and one LF in the value.
            return i + 1 + LineBreakLength(text_.substr(i + 1, to - i - 1));
        }
        if (IsDigit(c)) return Decimal(i, to);
        switch (c) {
            case 'a': return Byte('\a', i + 2);
            case 'b': return Byte('\b', i + 2);
            case 'f': return Byte('\f', i + 2);
            case 'n': return Byte('\n', i + 2);
            case 'r': return Byte('\r', i + 2);
            case 't': return Byte('\t', i + 2);
            case 'v': return Byte('\v', i + 2);
            // In 5.1 only the backslash is dropped: \x41 gives x here, and the walk then reads 41
            // as plain characters.
            case 'x': return ReadsHexAndSkip(version_) ? Hex(i, to) : Character(i + 1, to);
            case 'z': return ReadsHexAndSkip(version_) ? SkipSpace(i + 2, to) : Character(i + 1, to);
            case 'u': return ReadsCodePoints(version_) ? CodePoint(i, to) : Unknown(i, to);
            case '\\':
            case '"':
            case '\'': return Character(i + 1, to);
            default: return Unknown(i, to);
        }
    }

    // Lua 5.1 reads the character itself; the later ones refuse it.
    std::size_t Unknown(std::size_t i, std::size_t to) {
        // Going on from i + 1 drops the backslash and reads the character after it as if it stood
        // alone.
        if (ReadsUnknownAsText(version_) || !IsKept(text_[i + 1])) return Character(i + 1, to);
        return Refuse(i, i + 2, "invalid escape sequence");
    }

    // LuaJIT gives one reason for every escape it refuses.
    std::size_t Refuse(std::size_t i, std::size_t end, std::string_view why) {
        if (version_ == LuaVersion::LuaJit) why = "invalid escape sequence";
        // The offset counts from the start of the literal, opening delimiter included, since text_
        // holds the delimiters too.
        read_.Refused.push_back({{i, end - i}, RefusedEscape(LuaNamed(version_), text_.substr(i, end - i), why)});
        return end;
    }

    std::size_t Byte(char byte, std::size_t next) {
        read_.Bytes += byte;
        return next;
    }

    std::size_t Decimal(std::size_t i, std::size_t to) {
        const DecimalDigits digits = ReadDecimalDigits(text_.substr(i + 1, to - i - 1));
        const std::size_t end = i + 1 + digits.Length;
        // \065 adds the byte 65; \256 adds none and is listed with length 4.
        if (digits.Value > 255)
            read_.TooLarge.push_back({i, end - i});
        else
            read_.Bytes += static_cast<char>(digits.Value);
        return end;
    }

    std::size_t Hex(std::size_t i, std::size_t to) {
        // Both digits must lie before the end of the body. \x41 gives 4 * 16 + 1 = 65 and moves on
        // four bytes.
        if (i + 3 < to && HexDigitValue(text_[i + 2]) >= 0 && HexDigitValue(text_[i + 3]) >= 0)
            return Byte(static_cast<char>(HexDigitValue(text_[i + 2]) * 16 + HexDigitValue(text_[i + 3])), i + 4);
        // The refused span takes in the hex digit that is there, if any: for \x4g it is \x4, and
        // reading goes on at the g.
        std::size_t end = i + 2;
        while (end < to && end < i + 4 && IsHexDigit(text_[end])) ++end;
        return Refuse(i, end, "hexadecimal digit expected");
    }

    // CR LF needs no pairing here, as skipped bytes add nothing to the value.
    std::size_t SkipSpace(std::size_t i, std::size_t to) {
        while (i < to && (IsSkippedSpace(text_[i]) || IsLineBreak(text_[i]))) ++i;
        return i;
    }

    // The code is read with room to spare, so that no run of digits wraps it
    // round to a code the Lua would take.
    std::size_t CodePoint(std::size_t i, std::size_t to) {
        std::size_t end = i + 2;
        if (end == to || text_[end] != '{') return Refuse(i, end, "missing '{'");
        const std::size_t digits = ++end;
        std::uint64_t code = 0;
        for (; end < to && IsHexDigit(text_[end]); ++end)
            code = std::min<std::uint64_t>(code * 16 + static_cast<std::uint64_t>(HexDigitValue(text_[end])), 1ull << 32);
        if (end == digits) return Refuse(i, end, "hexadecimal digit expected");
        // The size is tested before the closing brace, so a code that is too large and also
        // unclosed is reported as too large. The span stops before the brace.
        if (code > LargestCodePoint(version_)) return Refuse(i, end, "UTF-8 value too large");
        if (end == to || text_[end] != '}') return Refuse(i, end, "missing '}'");
        if (RefusesSurrogates(version_) && code >= 0xD800 && code <= 0xDFFF) return Refuse(i, end + 1, "invalid escape sequence");
        // These bytes are UTF-8 whatever the Strings encoding is, unlike characters written out in
        // the literal.
        AppendLuaUtf8(read_.Bytes, static_cast<std::uint32_t>(code));
        return end + 1;
    }

    // A view, not a copy: the literal's text must outlive the reader.
    std::string_view text_;
    Encoding from_;
    Encoding strings_;
    LuaVersion version_;
    LiteralValueRead read_;
};

}  // namespace

LiteralValueRead ReadLiteralValue(std::string_view text, std::size_t openSize, std::size_t closeSize,
                                  Encoding from, Encoding strings, LuaVersion version) {
    ValueReader reader(text, from, strings, version);
    // A closeSize of 0, for a missing close, makes the body run to the end of the text. It must
    // not exceed the text's size, or the subtraction wraps.
    const std::size_t end = text.size() - closeSize;
    // A quote is one byte, while a long bracket's opening is at least two, so the size alone tells
    // them apart.
    return openSize == 1 ? reader.Quoted(openSize, end) : reader.Long(openSize, end);
}

}  // namespace luasource
