#include "luasource/internal/ScriptDecoder.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "luasource/internal/LuaCharacters.h"
#include "luasource/internal/LuaEscapes.h"

namespace luasource {

using codepage::Encoding;

namespace {

// The byte an escape stands for, where it is one byte (\ddd, \xHH), or -1.
// Only these can stand for a non-ASCII byte: \u{} stands for a whole
// character's bytes, and is left as written.
int EscapedByte(const LuaEscape& escape) {
    return escape.Kind == EscapeKind::Bytes && escape.Count == 1 ? static_cast<unsigned char>(escape.Bytes[0]) : -1;
}

// Decoding writes a character raw only where a reader can see it: the C1
// control characters stay escaped.
bool IsVisible(char32_t code) { return code >= 0xA0; }

bool CanWrite(Encoding encoding, char32_t code) {
    return encoding == Encoding::Utf8 || codepage::Cp1251FromUnicode(code) >= 0;
}

DecodedBytes DecodedIn(Encoding to) {
    DecodedBytes decoded{};
    for (std::size_t byte = 0x80; byte < decoded.size(); ++byte) {
        const char32_t code = codepage::Cp1251ToUnicode(static_cast<unsigned char>(byte));
        if (!IsVisible(code) || !CanWrite(to, code)) continue;
        if (to == Encoding::Utf8)
            decoded[byte].Length = codepage::EncodeUtf8(code, decoded[byte].Bytes.data());
        else
            decoded[byte] = {{static_cast<char>(codepage::Cp1251FromUnicode(code))}, 1};
    }
    return decoded;
}

}  // namespace

const DecodedBytes DecodedInUtf8 = DecodedIn(Encoding::Utf8);
const DecodedBytes DecodedInCp1251 = DecodedIn(Encoding::Cp1251);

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
void ScriptDecoder::OtherEscape(const LuaEscape& escape) {
    const std::string_view text = escape.Text;
    if (escape.Kind == EscapeKind::Character) {
        FlushPendingEscapes();
        const std::size_t before = out_.View().size();
        out_.Append('\\');
        Transcode(escape.Rest());
        if (holding_) asWritten_ += out_.View().substr(before);
        return;
    }
    if (escape.Kind == EscapeKind::Unkept) RefuseUnkept(text);
    DecodeEscape(escape);
    if (!holding_) return;
    asWritten_ += text;
    readAsText_ = readAsText_ || escape.Kind == EscapeKind::ReadAsText;
}

void ScriptDecoder::DecodeEscape(const LuaEscape& escape) {
    const std::string_view text = escape.Text;
    const int byte = EscapedByte(escape);
    if (byte < 0x80) {
        FlushPendingEscapes();
        out_.Append(text);
        return;
    }
    if (options_.Encodings.Strings == Encoding::Cp1251) {
        DecodeCp1251Byte(static_cast<unsigned char>(byte), text);
        return;
    }
    pendingBytes_ += static_cast<char>(byte);
    pendingEscapes_.emplace_back(text);
    while (DecodePendingEscapes()) {
    }
}

// Its quotes and the text between its escapes are ASCII, and stay; so do
// its escapes of ASCII. Lua 5.1 reads none of them as text: nothing is held.
void ScriptDecoder::PlainLiteral(std::string_view literal) {
    EndCodeRun();
    const char* p = literal.data();
    const char* const end = p + literal.size();
    while (p < end) {
        const char* const run = p;
        while (p < end && *p != '\\') ++p;
        out_.Append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        const OneByteEscape escape = ReadOneByteEscape({p, static_cast<std::size_t>(end - p)});
        DecodeCp1251Byte(escape.Byte, {p, escape.Length});
        p += escape.Length;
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

void ScriptDecoder::WritePendingEscapes() {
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
