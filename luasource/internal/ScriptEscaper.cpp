#include "luasource/internal/ScriptEscaper.h"

#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "codepage/Unicode.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/LuaEscapes.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

using codepage::Encoding;

namespace {

// А..я, which windows-1251 holds in order from 0xC0: most of what a Russian script escapes.
constexpr bool IsLetter(char32_t code) { return code >= 0x410 && code <= 0x44F; }
constexpr unsigned char LetterByte(char32_t code) { return static_cast<unsigned char>(code - 0x410 + 0xC0); }

}  // namespace

void ScriptEscaper::Text(Region where, std::string_view text) {
    switch (where) {
        case Region::ShortString:
            EndCodeRun();
            ShortStringText(text);
            break;
        case Region::LongString:
            EndCodeRun();
            LongStringText(text);
            break;
        default: ScriptTranscoder::Text(where, text); break;
    }
}

void ScriptEscaper::LineBreak(Region where, std::string_view text) {
    if (where != Region::LongString) {
        ScriptTranscoder::LineBreak(where, text);
        return;
    }
    EndCodeRun();
    longBody_ += text;
}

void ScriptEscaper::Open(Region where, std::string_view delimiter) {
    literalChanged_ = false;
    if (where != Region::LongString) {
        ScriptTranscoder::Open(where, delimiter);
        return;
    }
    EndCodeRun();
    longOpen_ = delimiter;
    beforeLong_ = LastWritten();
    longSkipped_.clear();
    longBody_.clear();
    longNeedsEscape_ = false;
}

void ScriptEscaper::Close(Region where, std::string_view delimiter) {
    if (where == Region::LongString)
        CloseLongString(delimiter);
    else
        ScriptTranscoder::Close(where, delimiter);
}

void ScriptEscaper::SkippedBreak(std::string_view text) { longSkipped_ = text; }

// Lua 5.1 reads a backslash before a character it has no escape for as that
// character, so the character's escapes stand for both.
void ScriptEscaper::Escape(const LuaEscape& escape) {
    if (escape.Kind == EscapeKind::Character)
        ShortStringText(escape.Rest());
    else
        ScriptTranscoder::Escape(escape);
}

void ScriptEscaper::ShortStringText(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* const run = p;
        while (p < end && IsKept(*p)) ++p;
        out_.Append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        char32_t code = 0;
        std::size_t length = options_.Encodings.From == Encoding::Utf8 ? TwoByteCharacter(p, end, code) : 0;
        if (!literalChanged_ || length == 0) {
            length = CharacterAt(p, end, code);
            FirstChange(p, length, code);
        }
        // Russian words, the bulk of what is escaped, a letter at a time without a call.
        const bool letters = options_.Encodings.Strings == Encoding::Cp1251 && options_.Encodings.From == Encoding::Utf8;
        if (letters && IsLetter(code))
            out_.AppendEscape(LetterByte(code));
        else
            AppendEscaped(p, length, code);
        p += length;
        if (!letters) continue;
        while (TwoByteCharacter(p, end, code) && IsLetter(code)) {
            out_.AppendEscape(LetterByte(code));
            p += 2;
        }
    }
}

// Everything is checked as it arrives, while its place is known; the
// string is written when it closes.
void ScriptEscaper::LongStringText(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        while (p < end && IsKept(*p)) ++p;
        if (p == end) break;
        char32_t code = 0;
        // A letter of UTF-8 has its form in windows-1251, and is read with no call.
        std::size_t length = options_.Encodings.From == Encoding::Utf8 ? TwoByteCharacter(p, end, code) : 0;
        if (length == 0 || !IsLetter(code)) length = CharacterAt(p, end, code);
        if (options_.Encodings.Strings == Encoding::Cp1251 && !IsLetter(code) && codepage::Cp1251FromUnicode(code) < 0)
            Fail(FindingKind::NoForm, p, length, NoForm(code));
        FirstChange(p, length, code);
        longNeedsEscape_ = true;
        p += length;
    }
    longBody_ += text;
}

// A long string that needs an escape becomes a quoted one with the same value.
// The line break Lua drops after the opening bracket goes before the quote,
// and every other one is written after a backslash, so the string still ends
// on the line it ended on.
void ScriptEscaper::CloseLongString(std::string_view delimiter) {
    if (!longNeedsEscape_) {
        out_.Append(longOpen_);
        out_.Append(longSkipped_);
        out_.Append(longBody_);
        out_.Append(delimiter);
        return;
    }
    // The break that Lua drops goes before the quote. Right after a break of
    // the other kind it would make one CR LF or LF CR with it, and a line
    // would be lost; a space keeps them apart.
    if (longSkipped_.size() == 1 && IsLineBreak(beforeLong_) && beforeLong_ != longSkipped_[0]) out_.Append(' ');
    out_.Append(longSkipped_);
    out_.Append('"');
    const char* p = longBody_.data();
    const char* const end = p + longBody_.size();
    while (p < end) {
        const char* const run = p;
        while (p < end && IsKept(*p) && *p != '"' && *p != '\\') ++p;
        out_.Append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        if (*p == '"' || *p == '\\') {
            out_.Append('\\');
            out_.Append(*p++);
        } else if (IsLineBreak(*p)) {
            // CR LF and LF CR are one line break, as they were in the long string.
            const std::size_t length = LineBreakLength({p, static_cast<std::size_t>(end - p)});
            out_.Append('\\');
            out_.Append(p, length);
            p += length;
        } else {
            char32_t code = 0;
            const std::size_t length = CharacterAt(p, end, code);
            if (length == 2 && IsLetter(code) && options_.Encodings.Strings == Encoding::Cp1251 &&
                options_.Encodings.From == Encoding::Utf8)
                out_.AppendEscape(LetterByte(code));
            else
                AppendEscaped(p, length, code);
            p += length;
        }
    }
    out_.Append('"');
}

// Each byte of the character as the strings will hold it, escaped.
void ScriptEscaper::AppendEscaped(const char* p, std::size_t length, char32_t code) {
    if (options_.Encodings.Strings == options_.Encodings.From || code < 0x80) {
        for (std::size_t k = 0; k < length; ++k) out_.AppendEscape(static_cast<unsigned char>(p[k]));
        return;
    }
    if (options_.Encodings.Strings == Encoding::Cp1251) {
        const int byte = codepage::Cp1251FromUnicode(code);
        if (byte < 0) Fail(FindingKind::NoForm, p, length, NoForm(code));
        out_.AppendEscape(static_cast<unsigned char>(byte));
        return;
    }
    std::string bytes;
    codepage::AppendUtf8(bytes, code);
    for (char b : bytes) out_.AppendEscape(static_cast<unsigned char>(b));
}

void ScriptEscaper::FirstChange(const char* at, std::size_t length, char32_t code) {
    if (literalChanged_) return;
    literalChanged_ = true;
    Changes(at, length, code);
}

}  // namespace luasource
