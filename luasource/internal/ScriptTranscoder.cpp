#include "luasource/internal/ScriptTranscoder.h"

#include <algorithm>
#include <utility>

#include "codepage/Ascii.h"
#include "codepage/Cp1251.h"
#include "codepage/TextFault.h"
#include "codepage/Unicode.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaEscapes.h"
#include "luasource/internal/ScriptMessages.h"
#include "luasource/internal/SourceCharacters.h"

namespace luasource {

using codepage::AsciiPrefix;
using codepage::Encoding;
using codepage::IsAscii;

ScriptTranscoder::ScriptTranscoder(const ScriptOptions& options, const LuaLexer* places)
    : options_(options), lexer_(*this, options.Encodings.From == Encoding::Utf8, options.Version),
      places_(places != nullptr ? places : &lexer_) {}

std::string_view ScriptTranscoder::Feed(std::string_view piece) {
    return Run([&] { lexer_.Feed(piece); });
}

std::string_view ScriptTranscoder::Finish() {
    return Run([&] {
        lexer_.Finish();
        PieceRead();
        Ended();
    });
}

std::string_view ScriptTranscoder::Rewrite(std::string_view script) {
    return Run([&] {
        lexer_.Read(script);
        PieceRead();
        Ended();
    });
}

// What was held at the end of the last piece starts this one's output.
template <class Lex>
std::string_view ScriptTranscoder::Run(const Lex& lex) {
    out_.Clear();
    out_.Append(carried_);
    carried_.clear();
    Shifted(std::exchange(gone_, 0), 0);
    try {
        lex();
        PieceRead();
    } catch (const codepage::TextFault&) {
        Faulted();
        throw;
    }
    return Emitted();
}

std::string_view ScriptTranscoder::Emitted() {
    if (!out_.View().empty()) lastOut_ = out_.View().back();
    const std::string_view written = out_.View();
    gone_ = std::min(HeldFrom(), written.size());
    carried_.assign(written.substr(gone_));
    return Shown(written.substr(0, gone_));
}

bool ScriptTranscoder::HoldsBeyondAscii() const { return !IsAscii(carried_); }

std::vector<Finding> ScriptTranscoder::TakeFindings() {
    if (findings_.empty()) return {};
    const std::size_t held = FindingsHeldFrom();
    if (held >= findings_.size()) {
        Shifted(0, findings_.size());
        return std::exchange(findings_, {});
    }
    std::vector<Finding> taken(std::make_move_iterator(findings_.begin()),
                               std::make_move_iterator(findings_.begin() + static_cast<std::ptrdiff_t>(held)));
    findings_.erase(findings_.begin(), findings_.begin() + static_cast<std::ptrdiff_t>(held));
    Shifted(0, held);
    return taken;
}

void ScriptTranscoder::ReadAs(Encoding from, Encoding to) {
    options_.Encodings.From = from;
    options_.Encodings.To = to;
    lexer_.CountUtf8(from == Encoding::Utf8);
}

void ScriptTranscoder::Text(Region where, std::string_view text) {
    if (where == Region::Code) {
        CodeText(text);
        return;
    }
    inNonAsciiCode_ = false;
    Transcode(text);
}

void ScriptTranscoder::LineBreak(Region, std::string_view text) {
    inNonAsciiCode_ = false;
    out_.Append(text);
}

void ScriptTranscoder::Open(Region, std::string_view delimiter) {
    inNonAsciiCode_ = false;
    out_.Append(delimiter);
}

void ScriptTranscoder::Close(Region, std::string_view delimiter) { out_.Append(delimiter); }

// An escape past 255, or one that the host's Lua refuses (\q from 5.2 on,
// \u{} in 5.2 or past its largest code), is left for Lua to refuse, but
// noted: the list of findings tells it, and a check must know to make that
// list.
void ScriptTranscoder::Escape(const LuaEscape& escape) {
    switch (escape.Kind) {
        case EscapeKind::TooLarge:
        case EscapeKind::Refused: escapeToJudge_ = true; break;
        case EscapeKind::ReadAsText: TellEscapeReadAsText(escape.Text); break;
        case EscapeKind::Unkept: RefuseUnkept(escape.Text); break;
        default: break;
    }
    out_.Append(escape.Text);
}

// An escape that the host's Lua reads as text, where a later one reads a
// byte, is most likely written for that later one: the script does not do
// what it says, and only its writer knows which was meant.
void ScriptTranscoder::TellEscapeReadAsText(std::string_view text) {
    Report(FindingKind::UnknownEscape, text.data(), text.size(), ReadAsText(LuaNamed(options_.Version), text));
}

// Escapes already say which bytes they mean and stay as written. A backslash
// before a character that must be escaped is no escape since Lua 5.2, and
// would come out as a backslash escaping the backslash of the new escape.
// Lua 5.1 reads it as the character, and the modes take it so before they
// get here.
void ScriptTranscoder::RefuseUnkept(std::string_view text) const {
    char32_t code = 0;
    CharacterAt(text.data() + 1, text.data() + text.size(), code);
    Fail(FindingKind::Syntax, text.data(), text.size(), InvalidEscape(code));
}

// Dropped where UTF-8 is written as windows-1251, a file that has no such
// mark; otherwise kept byte for byte, as the loaders skip exactly these bytes
// (in a windows-1251 script they are not three letters to transcode).
void ScriptTranscoder::ByteOrderMark(std::string_view text) {
    Report(FindingKind::ByteOrderMark, text.data(), text.size(), ByteOrderMarkNote());
    if (options_.Encodings.From == Encoding::Cp1251 || options_.Encodings.To == Encoding::Utf8) out_.Append(text);
}

// Each run of non-ASCII characters is reported once, however the reads cut
// it. Each character is read, told and written before the next, so that the
// first fault in the text, of whatever kind, is the one met.
void ScriptTranscoder::CodeText(std::string_view text) {
    if (IsAscii(text)) {
        inNonAsciiCode_ = false;
        out_.Append(text);
        return;
    }
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        const char* const run = p;
        p += AsciiPrefix({p, static_cast<std::size_t>(end - p)});
        if (p > run) {
            inNonAsciiCode_ = false;
            Transcode({run, static_cast<std::size_t>(p - run)});
        }
        if (p == end) break;
        char32_t code = 0;
        const std::size_t length = CharacterAt(p, end, code);
        if (!inNonAsciiCode_) Report(FindingKind::NonAsciiInCode, p, length, NonAsciiInCode(code));
        inNonAsciiCode_ = true;
        Transcode({p, length});
        p += length;
    }
}

void ScriptTranscoder::Transcode(std::string_view text) {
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
                    p += CharacterAt(p, end, code);
            }
        }
        out_.Append(text);
        return;
    }
    while (p < end) {
        const char* const run = p;
        p += AsciiPrefix({p, static_cast<std::size_t>(end - p)});
        out_.Append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        char32_t code = 0;
        const std::size_t length = CharacterAt(p, end, code);
        AppendIn(options_.Encodings.To, code, p, length);
        p += length;
    }
}

// Bytes that are no character stop the rewrite at the place of their first.
// The lexer never cuts a character between pieces, so bytes cut short here
// are cut by the byte after them, or by the end of the script.
std::size_t ScriptTranscoder::CharacterAt(const char* p, const char* end, char32_t& code) const {
    const SourceCharacter character = ReadCharacter(p, end, options_.Encodings.From);
    code = character.Code;
    if (character.Length != 0) return character.Length;
    fault_ = {FindingKind::InvalidUtf8, p, character.Bad};
    throw codepage::TextFault::NotUtf8(reinterpret_cast<const unsigned char*>(p), character.Bad, false,
                                       Lexer().PlaceOf(p));
}

void ScriptTranscoder::AppendIn(Encoding encoding, char32_t code, const char* at, std::size_t length) {
    if (encoding == Encoding::Utf8) {
        out_.Took(codepage::EncodeUtf8(code, out_.Room(4)));
        return;
    }
    const int byte = codepage::Cp1251FromUnicode(code);
    if (byte < 0) Fail(FindingKind::NoForm, at, length, NoForm(code));
    out_.Append(static_cast<char>(byte));
}

void ScriptTranscoder::Report(FindingKind kind, const char* at, std::size_t length, std::string message) {
    findings_.push_back({kind, {Lexer().PlaceOf(at), Lexer().OffsetOf(at)}, length, std::move(message)});
}

void ScriptTranscoder::Fail(FindingKind kind, const char* at, std::size_t length, const std::string& reason) const {
    fault_ = {kind, at, length};
    throw codepage::TextFault::At(reason, Lexer().PlaceOf(at));
}

void ScriptTranscoder::Unfinished(std::string_view message, codepage::TextPlace start, std::size_t, const char*) {
    throw codepage::TextFault::At(std::string(message), start);
}

}  // namespace luasource
