#include "luasource/internal/ScriptDecoder.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "encoder/DecimalEscape.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaEscapes.h"

namespace luasource {

using codepage::Encoding;

namespace {

// The byte a \ddd or \xHH escape stands for, or -1 for any other escape.
// Only these can stand for a non-ASCII byte, and \ddd needs three digits to.
// Lua 5.1 reads \xCF as the text xCF, so there it stands for no byte.
int EscapedByte(std::string_view text, LuaVersion version) {
    if (text.size() != 4 || text[0] != '\\') return -1;
    if (const DecimalDigits read = ReadDecimalDigits(text.substr(1)); read.Length == 3) return read.Value <= 255 ? read.Value : -1;
    const int high = HexDigitValue(text[2]), low = HexDigitValue(text[3]);
    return text[1] == 'x' && high >= 0 && low >= 0 && ReadsHexAndSkip(version) ? high * 16 + low : -1;
}

// Decoding writes a character raw only where a reader can see it: the C1
// control characters stay escaped.
bool IsVisible(char32_t code) { return code >= 0xA0; }

bool CanWrite(Encoding encoding, char32_t code) {
    return encoding == Encoding::Utf8 || codepage::Cp1251FromUnicode(code) >= 0;
}

}  // namespace

void ScriptDecoder::Text(Region where, std::string_view text) {
    if (where == Region::ShortString) FlushPendingEscapes();
    const std::size_t before = out_.View().size();
    ScriptTranscoder::Text(where, text);
    if (holding_) asWritten_ += out_.View().substr(before);
}

// Only a Lua that reads some escapes as text needs a literal held.
void ScriptDecoder::Open(Region where, std::string_view delimiter) {
    ScriptTranscoder::Open(where, delimiter);
    if (where != Region::ShortString || !ReadsUnknownAsText(options_.Version)) return;
    holding_ = true;
    readAsText_ = false;
    heldFrom_ = out_.View().size() - delimiter.size();
    asWritten_ = delimiter;
}

void ScriptDecoder::Close(Region where, std::string_view delimiter) {
    FlushPendingEscapes();
    if (holding_ && readAsText_) {
        out_.Truncate(heldFrom_);
        out_.Append(asWritten_);
    }
    holding_ = false;
    ScriptTranscoder::Close(where, delimiter);
}

void ScriptDecoder::SkippedBreak(std::string_view text) { out_.Append(text); }

// Lua 5.1 reads a backslash before a character it has no escape for as that
// character: the backslash stays, and the character is written as any other.
void ScriptDecoder::Escape(std::string_view text) {
    if (ReadsUnknownAsText(options_.Version) && EscapesUnkept(text)) {
        FlushPendingEscapes();
        const std::size_t before = out_.View().size();
        out_.Append('\\');
        Transcode(text.substr(1));
        if (holding_) asWritten_ += out_.View().substr(before);
        return;
    }
    RefuseBadEscape(text);
    DecodeEscape(text);
    if (!holding_) return;
    asWritten_ += text;
    readAsText_ = readAsText_ || EscapeReadAsText(text, options_.Version) != 0;
}

void ScriptDecoder::DecodeEscape(std::string_view text) {
    const int byte = EscapedByte(text, options_.Version);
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
bool ScriptDecoder::DecodePendingEscapes() {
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

void ScriptDecoder::FlushPendingEscapes() {
    for (const std::string& escape : pendingEscapes_) out_.Append(escape);
    pendingEscapes_.clear();
    pendingBytes_.clear();
}

void ScriptDecoder::DropOpenLiteral() {
    pendingBytes_.clear();
    pendingEscapes_.clear();
    holding_ = false;
}

}  // namespace luasource
