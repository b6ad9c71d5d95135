#include "ScriptRewriter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Cp1251.h"
#include "LuaCharacters.h"
#include "Unicode.h"

namespace luasource {

using codepage::Encoding;

namespace {

// What a string literal keeps as written: printable ASCII and tab.
constexpr std::array<bool, 256> KeptInString = [] {
    std::array<bool, 256> kept{};
    for (std::size_t b = 0x20; b < 0x7F; ++b) kept[b] = true;
    kept['\t'] = true;
    return kept;
}();

bool IsKept(char c) { return KeptInString[static_cast<unsigned char>(c)]; }

// The byte a \ddd or \xHH escape stands for, or -1 for any other escape.
// Only these can stand for a non-ASCII byte, and \ddd needs three digits to.
int EscapedByte(std::string_view text) {
    if (text.size() != 4 || text[0] != '\\') return -1;
    if (IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3])) {
        const int value = (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
        return value <= 255 ? value : -1;
    }
    const int high = HexDigitValue(text[2]), low = HexDigitValue(text[3]);
    return text[1] == 'x' && high >= 0 && low >= 0 ? high * 16 + low : -1;
}

// Decoding writes a character raw only where a reader can see it: the C1
// control characters stay escaped.
bool IsVisible(char32_t code) { return code >= 0xA0; }

bool CanWrite(Encoding encoding, char32_t code) {
    return encoding == Encoding::Utf8 || codepage::Cp1251FromUnicode(code) >= 0;
}

// No byte above 0x7F: most code and many comments, told eight bytes at a time.
bool IsAscii(std::string_view text) {
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        seen |= word;
    }
    for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
    return (seen & 0x8080808080808080u) == 0;
}

// The common character above ASCII, Cyrillic included: two bytes, read
// without a call. Returns 0 for anything else, and at the end of the text,
// where the loop that escapes a word ends and there is no byte to read.
std::size_t TwoByteCharacter(const char* p, const char* end, char32_t& code) {
    if (end - p < 2) return 0;
    const auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0xC2 || lead > 0xDF || !codepage::IsUtf8Continuation(static_cast<unsigned char>(p[1]))) return 0;
    code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(p[1]) & 0x3Fu);
    return 2;
}

// The character as written in the output, where the message goes.
std::string NoFormIn(char32_t code, Encoding shownIn) { return codepage::NoWindows1251Form(code, shownIn); }

}  // namespace

ScriptRewriter::ScriptRewriter(const ScriptOptions& options)
    : options_(options), lexer_(*this, options.Encodings.From == Encoding::Utf8) {}

std::string_view ScriptRewriter::Feed(std::string_view piece) {
    out_.Clear();
    lexer_.Feed(piece);
    return Output();
}

std::string_view ScriptRewriter::Finish() {
    out_.Clear();
    lexer_.Finish();
    return Output();
}

std::string_view ScriptRewriter::Rewrite(std::string_view script) {
    out_.Clear();
    lexer_.Read(script);
    return Output();
}

std::string_view ScriptRewriter::Output() {
    if (!out_.View().empty()) lastOut_ = out_.View().back();
    return options_.Mode == ScriptMode::Check ? std::string_view() : out_.View();
}

std::string_view ScriptRewriter::Written() { return out_.View(); }

void ScriptRewriter::DropWritten() {
    if (!out_.View().empty()) lastOut_ = out_.View().back();
    out_.Clear();
}

std::vector<Finding> ScriptRewriter::TakeFindings() { return std::exchange(findings_, {}); }

void ScriptRewriter::ReadAs(Encoding from, Encoding to) {
    options_.Encodings.From = from;
    options_.Encodings.To = to;
    lexer_.CountUtf8(from == Encoding::Utf8);
}

void ScriptRewriter::Text(Region where, std::string_view text) {
    if (where != Region::Code) inNonAsciiCode_ = false;
    switch (where) {
        case Region::Code: CodeText(text); break;
        case Region::Comment: Transcode(text); break;
        case Region::ShortString: ShortStringText(text); break;
        case Region::LongString: LongStringText(text); break;
    }
}

void ScriptRewriter::LineBreak(Region where, std::string_view text) {
    inNonAsciiCode_ = false;
    if (where == Region::LongString && options_.Mode != ScriptMode::Decode)
        longBody_ += text;
    else
        out_.Append(text);
}

void ScriptRewriter::Open(Region where, std::string_view delimiter) {
    inNonAsciiCode_ = false;
    literalReported_ = false;
    if (where == Region::LongString && options_.Mode != ScriptMode::Decode) {
        longOpen_ = delimiter;
        beforeLong_ = out_.View().empty() ? lastOut_ : out_.View().back();
        longSkipped_.clear();
        longBody_.clear();
        longNeedsEscape_ = false;
        return;
    }
    out_.Append(delimiter);
}

void ScriptRewriter::Close(Region where, std::string_view delimiter) {
    if (where == Region::LongString && options_.Mode != ScriptMode::Decode) {
        CloseLongString(delimiter);
        return;
    }
    FlushPendingEscapes();
    out_.Append(delimiter);
}

void ScriptRewriter::SkippedBreak(std::string_view text) {
    if (options_.Mode == ScriptMode::Decode)
        out_.Append(text);
    else
        longSkipped_ = text;
}

// Escapes already say which bytes they mean and stay as written. A backslash
// before a character that must be escaped is no escape since Lua 5.2, and
// would come out as a backslash escaping the backslash of the new escape.
void ScriptRewriter::Escape(std::string_view text) {
    if (text.size() > 1 && text[0] == '\\' && !IsLineBreak(text[1]) && !IsKept(text[1])) {
        char32_t code = 0;
        ReadCharacter(text.data() + 1, text.data() + text.size(), code);
        Fail(FindingKind::Syntax, text.data(), text.size(),
             "invalid escape sequence: '\\' before " + codepage::CharacterName(code, options_.Encodings.To));
    }
    if (options_.Mode == ScriptMode::Decode)
        DecodeEscape(text);
    else
        out_.Append(text);
}

// Dropped where UTF-8 is written as windows-1251, a file that has no such
// mark; otherwise kept byte for byte, as the loaders skip exactly these bytes
// (in a windows-1251 script they are not three letters to transcode).
void ScriptRewriter::ByteOrderMark(std::string_view text) {
    Report(FindingKind::ByteOrderMark, text.data(), text.size(),
           "byte-order mark (Lua 5.1 cannot load a script that starts with one)");
    if (options_.Encodings.From == Encoding::Cp1251 || options_.Encodings.To == Encoding::Utf8) out_.Append(text);
}

// Each run of non-ASCII characters is reported once, however the reads cut
// it. Each character is read, told and written before the next, so that the
// first fault in the text, of whatever kind, is the one met.
void ScriptRewriter::CodeText(std::string_view text) {
    if (IsAscii(text)) {
        inNonAsciiCode_ = false;
        out_.Append(text);
        return;
    }
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        const char* const run = p;
        while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
        if (p > run) {
            inNonAsciiCode_ = false;
            Transcode({run, static_cast<std::size_t>(p - run)});
        }
        if (p == end) break;
        char32_t code = 0;
        const std::size_t length = ReadCharacter(p, end, code);
        if (!inNonAsciiCode_)
            Report(FindingKind::NonAsciiInCode, p, length,
                   "non-ASCII character " + codepage::CharacterName(code, options_.Encodings.To) +
                       " outside strings and comments");
        inNonAsciiCode_ = true;
        Transcode({p, length});
        p += length;
    }
}

void ScriptRewriter::ShortStringText(std::string_view text) {
    if (options_.Mode == ScriptMode::Decode) {
        FlushPendingEscapes();
        Transcode(text);
        return;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* const run = p;
        while (p < end && IsKept(*p)) ++p;
        out_.Append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        char32_t code = 0;
        std::size_t length = options_.Encodings.From == Encoding::Utf8 ? TwoByteCharacter(p, end, code) : 0;
        if (!literalReported_ || length == 0) {
            length = ReadCharacter(p, end, code);
            ReportLiteral(p, length, code);
        }
        AppendEscaped(p, length, code);
        p += length;
        // Russian words, the bulk of what is escaped, a letter at a time without a call.
        if (options_.Encodings.Strings != Encoding::Cp1251 || options_.Encodings.From != Encoding::Utf8) continue;
        while (TwoByteCharacter(p, end, code) && code >= 0x410 && code <= 0x44F) {
            out_.AppendEscape(static_cast<unsigned char>(code - 0x410 + 0xC0));
            p += 2;
        }
    }
}

// Everything is checked as it arrives, while its place is known; the
// string is written when it closes.
void ScriptRewriter::LongStringText(std::string_view text) {
    if (options_.Mode == ScriptMode::Decode) {
        Transcode(text);
        return;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        while (p < end && IsKept(*p)) ++p;
        if (p == end) break;
        char32_t code = 0;
        const std::size_t length = ReadCharacter(p, end, code);
        if (options_.Encodings.Strings == Encoding::Cp1251 && codepage::Cp1251FromUnicode(code) < 0)
            Fail(FindingKind::NoForm, p, length, NoFormIn(code, options_.Encodings.To));
        ReportLiteral(p, length, code);
        longNeedsEscape_ = true;
        p += length;
    }
    longBody_ += text;
}

// A long string that needs an escape becomes a quoted one with the same value.
// The line break Lua drops after the opening bracket goes before the quote,
// and every other one is written after a backslash, so the string still ends
// on the line it ended on.
void ScriptRewriter::CloseLongString(std::string_view delimiter) {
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
            const std::size_t length = ReadCharacter(p, end, code);
            AppendEscaped(p, length, code);
            p += length;
        }
    }
    out_.Append('"');
}

void ScriptRewriter::DecodeEscape(std::string_view text) {
    const int byte = EscapedByte(text);
    if (byte < 0x80) {
        FlushPendingEscapes();
        out_.Append(text);
        return;
    }
    if (options_.Encodings.Strings == Encoding::Cp1251) {
        const char32_t code = codepage::Cp1251ToUnicode(static_cast<unsigned char>(byte));
        if (IsVisible(code) && CanWrite(options_.Encodings.To, code))
            AppendIn(options_.Encodings.To, code, text.data(), text.size());
        else
            out_.Append(text);
        return;
    }
    pendingBytes_ += static_cast<char>(byte);
    pendingEscapes_.emplace_back(text);
    while (DecodePendingEscapes()) {
    }
}

// UTF-8 strings: the escapes held so far become one character once they
// make a whole one. Returns true when it should look again at what is left.
bool ScriptRewriter::DecodePendingEscapes() {
    if (pendingBytes_.empty()) return false;
    char32_t code = 0;
    const int length = codepage::DecodeUtf8(reinterpret_cast<const unsigned char*>(pendingBytes_.data()),
                                            pendingBytes_.size(), code);
    if (length == 0) return false;
    if (length > 0) {
        if (IsVisible(code) && CanWrite(options_.Encodings.To, code)) {
            AppendIn(options_.Encodings.To, code, nullptr, 0);
            pendingBytes_.clear();
            pendingEscapes_.clear();
        } else {
            FlushPendingEscapes();
        }
        return false;
    }
    // The first escape cannot begin a character; the next one still may.
    out_.Append(pendingEscapes_.front());
    pendingEscapes_.erase(pendingEscapes_.begin());
    pendingBytes_.erase(0, 1);
    return true;
}

void ScriptRewriter::FlushPendingEscapes() {
    for (const std::string& escape : pendingEscapes_) out_.Append(escape);
    pendingEscapes_.clear();
    pendingBytes_.clear();
}

void ScriptRewriter::Transcode(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (options_.Encodings.From == options_.Encodings.To) {
        if (options_.Encodings.From == Encoding::Utf8 && !IsAscii(text)) {
            char32_t code = 0;
            while (p < end) {
                if (static_cast<unsigned char>(*p) < 0x80)
                    ++p;
                else if (const std::size_t length = TwoByteCharacter(p, end, code))
                    p += length;
                else
                    p += ReadCharacter(p, end, code);
            }
        }
        out_.Append(text);
        return;
    }
    while (p < end) {
        const char* const run = p;
        while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
        out_.Append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        char32_t code = 0;
        const std::size_t length = ReadCharacter(p, end, code);
        AppendIn(options_.Encodings.To, code, p, length);
        p += length;
    }
}

// Each byte of the character as the strings will hold it, escaped.
void ScriptRewriter::AppendEscaped(const char* p, std::size_t length, char32_t code) {
    if (options_.Encodings.Strings == options_.Encodings.From || code < 0x80) {
        for (std::size_t k = 0; k < length; ++k) out_.AppendEscape(static_cast<unsigned char>(p[k]));
        return;
    }
    if (options_.Encodings.Strings == Encoding::Cp1251) {
        const int byte = codepage::Cp1251FromUnicode(code);
        if (byte < 0) Fail(FindingKind::NoForm, p, length, NoFormIn(code, options_.Encodings.To));
        out_.AppendEscape(static_cast<unsigned char>(byte));
        return;
    }
    std::string bytes;
    codepage::AppendUtf8(bytes, code);
    for (char b : bytes) out_.AppendEscape(static_cast<unsigned char>(b));
}

std::size_t ScriptRewriter::ReadCharacter(const char* p, const char* end, char32_t& code) const {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80 || options_.Encodings.From == Encoding::Cp1251) {
        code = lead < 0x80 ? lead : codepage::Cp1251ToUnicode(lead);
        return 1;
    }
    if (const std::size_t length = TwoByteCharacter(p, end, code)) return length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const int length = codepage::DecodeUtf8(bytes, static_cast<std::size_t>(end - p), code);
    if (length > 0) return static_cast<std::size_t>(length);
    const auto bad = length == 0 ? static_cast<std::size_t>(end - p) : static_cast<std::size_t>(-length);
    fault_ = {FindingKind::InvalidUtf8, p, bad};
    const Place place = lexer_.PlaceOf(p);
    throw codepage::ConversionError::NotUtf8(bytes, bad, false, place.Line, place.Column);
}

void ScriptRewriter::AppendIn(Encoding encoding, char32_t code, const char* at, std::size_t length) {
    if (encoding == Encoding::Utf8) {
        out_.Took(codepage::EncodeUtf8(code, out_.Room(4)));
        return;
    }
    const int byte = codepage::Cp1251FromUnicode(code);
    if (byte < 0) Fail(FindingKind::NoForm, at, length, NoFormIn(code, options_.Encodings.To));
    out_.Append(static_cast<char>(byte));
}

void ScriptRewriter::Report(FindingKind kind, const char* at, std::size_t length, std::string message) {
    if (options_.Mode == ScriptMode::Decode) return;
    findings_.push_back({lexer_.PlaceOf(at), std::move(message), kind, lexer_.OffsetOf(at), length});
}

void ScriptRewriter::ReportLiteral(const char* at, std::size_t length, char32_t code) {
    if (literalReported_) return;
    literalReported_ = true;
    if (options_.Mode == ScriptMode::Check)
        Report(FindingKind::NeedsEscape, at, length,
               codepage::CharacterName(code, options_.Encodings.To) + " in a string literal would be escaped");
}

void ScriptRewriter::Fail(FindingKind kind, const char* at, std::size_t length, const std::string& reason) const {
    fault_ = {kind, at, length};
    const Place place = lexer_.PlaceOf(at);
    throw codepage::ConversionError::At(reason, place.Line, place.Column);
}

void ScriptRewriter::Unfinished(std::string_view message, Place start, std::size_t, const char*) {
    throw codepage::ConversionError::At(std::string(message), start.Line, start.Column);
}

void ScriptRewriter::DropOpenLiteral() {
    pendingBytes_.clear();
    pendingEscapes_.clear();
    longBody_.clear();
}

}  // namespace luasource
