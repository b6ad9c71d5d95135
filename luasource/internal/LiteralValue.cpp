#include "luasource/internal/LiteralValue.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaEscapes.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

using codepage::Encoding;

namespace {

// Reads one literal's body, appending what it holds.
class ValueReader {
public:
    ValueReader(std::string_view text, Encoding from, Encoding strings, LuaVersion version)
        : text_(text), from_(from), strings_(strings), version_(version) {}

    // Between the escapes, every byte is a character as written: each
    // backslash starts an escape, but one that the end of the text cut off.
    LiteralValueRead Quoted(std::size_t from, std::size_t to, std::span<const HeldEscape> escapes) {
        std::size_t i = from;
        for (const HeldEscape& held : escapes) {
            if (held.Offset < i || held.Offset + held.Size > to) continue;
            Characters(i, held.Offset);
            LuaEscape escape = held.Read;
            escape.Text = text_.substr(held.Offset, held.Size);
            Escape(escape, held.Offset);
            i = held.Offset + held.Size;
        }
        Characters(i, to);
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

    // Decimal escapes of one byte are most escapes and are not held (see
    // HeldEscape): each is read here, as every Lua reads it.
    void Characters(std::size_t i, std::size_t to) {
        while (i < to) {
            if (text_[i] != '\\') {
                i = Character(i, to);
                continue;
            }
            if (i + 1 == to || !IsDigit(text_[i + 1])) return;
            const LuaEscape escape = ReadDecimalEscape(text_.substr(i, to - i), true);
            if (escape.Kind != EscapeKind::Bytes) return;
            read_.Bytes += escape.Bytes[0];
            i += escape.Length;
        }
    }

    void Escape(const LuaEscape& escape, std::size_t at) {
        switch (escape.Kind) {
            case EscapeKind::Bytes:
            case EscapeKind::Break: read_.Bytes += escape.Value(); return;
            case EscapeKind::Skip: return;
            case EscapeKind::TooLarge: read_.TooLarge.push_back({at, escape.Text.size()}); return;
            case EscapeKind::Refused:
                read_.Refused.push_back({{at, escape.Length},
                                         RefusedEscape(LuaNamed(version_), escape.Text.substr(0, escape.Length), escape.Why)});
                break;
            default: break;
        }
        // What the Lua reads as characters: 5.1's text after its backslash,
        // the rest of a refused escape.
        Characters(at + escape.Length, at + escape.Text.size());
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
                                  std::span<const HeldEscape> escapes, Encoding from, Encoding strings,
                                  LuaVersion version) {
    ValueReader reader(text, from, strings, version);
    const std::size_t end = text.size() - closeSize;
    return openSize == 1 ? reader.Quoted(openSize, end, escapes) : reader.Long(openSize, end);
}

}  // namespace luasource
