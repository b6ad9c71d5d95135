// Fuzz target: the fast UTF-8 to windows-1251 converter, alone and fused with the encoder, against
// a plain decoder that reads one character at a time by the Unicode table of well-formed sequences.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "codepage/Cp1251.h"
#include "encoder/EncodeForLua.h"
#include "encoder/LuaEscapeDecoder.h"
#include "filter/Filter.h"
#include "fuzz/FuzzCheck.h"

namespace {

using codepage::Encoding;
using filter::Filter;
using filter::FilterOptions;

// The Unicode standard's table of well-formed UTF-8 byte sequences: for
// each range of first bytes, the range each following byte must fall in.
struct ByteRange {
    unsigned char Low, High;
};
struct WellFormed {
    ByteRange First;
    int Length;
    std::array<ByteRange, 3> Next;
};
constexpr ByteRange Tail{0x80, 0xBF};
constexpr WellFormed Sequences[] = {
    {{0x00, 0x7F}, 1, {}},
    {{0xC2, 0xDF}, 2, {Tail}},
    {{0xE0, 0xE0}, 3, {ByteRange{0xA0, 0xBF}, Tail}},
    {{0xE1, 0xEC}, 3, {Tail, Tail}},
    {{0xED, 0xED}, 3, {ByteRange{0x80, 0x9F}, Tail}},
    {{0xEE, 0xEF}, 3, {Tail, Tail}},
    {{0xF0, 0xF0}, 4, {ByteRange{0x90, 0xBF}, Tail, Tail}},
    {{0xF1, 0xF3}, 4, {Tail, Tail, Tail}},
    {{0xF4, 0xF4}, 4, {ByteRange{0x80, 0x8F}, Tail, Tail}},
};

bool In(ByteRange range, unsigned char b) { return b >= range.Low && b <= range.High; }

// The code page turned round: each character's byte, or -1.
std::array<int, 0x110000> ReverseTable() {
    std::array<int, 0x110000> bytes{};
    bytes.fill(-1);
    for (int b = 0; b < 256; ++b) bytes[codepage::Cp1251ToUnicode(static_cast<unsigned char>(b))] = b;
    return bytes;
}
const std::array<int, 0x110000>& Reverse() {
    static const auto table = new std::array<int, 0x110000>(ReverseTable());
    return *table;
}

std::string Hex(std::string_view bytes) {
    std::string text;
    char buffer[4];
    for (char c : bytes) {
        std::snprintf(buffer, sizeof buffer, text.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
        text += buffer;
    }
    return text;
}

struct Outcome {
    std::string Text;  // windows-1251, the whole text or what came before the fault
    std::string Error; // "line L, column C: reason", empty when converted whole
};

// Whether a message about the character may show it: not a control, nor a
// mark that breaks, joins, hides or turns text.
bool ShowsAsItself(char32_t code) {
    const auto in = [code](char32_t first, char32_t last) { return code >= first && code <= last; };
    return !in(0x7F, 0x9F) && !in(0x200B, 0x200F) && !in(0x2028, 0x202E) && !in(0x2060, 0x206F) && code != 0xFEFF &&
           !in(0xFFF9, 0xFFFB);
}

// One character at a time; lines end at LF and columns count characters. A
// character with no form is shown in the message where the output is UTF-8.
Outcome ReferenceConvert(std::string_view text, bool utf8Output) {
    Outcome outcome;
    std::size_t line = 1, column = 0;
    const auto fail = [&](const std::string& reason) {
        outcome.Error = "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": " + reason;
        return outcome;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const WellFormed* form = nullptr;
        for (const WellFormed& candidate : Sequences)
            if (In(candidate.First, lead)) form = &candidate;
        if (form == nullptr) return fail("invalid UTF-8 sequence " + Hex(text.substr(i, 1)));
        char32_t code = form->Length == 1 ? lead : lead & (0x7Fu >> form->Length);
        for (int k = 1; k < form->Length; ++k) {
            const std::size_t at = i + static_cast<std::size_t>(k);
            if (at == text.size())
                return fail("incomplete UTF-8 sequence " + Hex(text.substr(i)) + " at the end of the text");
            const auto next = static_cast<unsigned char>(text[at]);
            if (!In(form->Next[static_cast<std::size_t>(k - 1)], next))
                return fail("invalid UTF-8 sequence " + Hex(text.substr(i, static_cast<std::size_t>(k) + 1)));
            code = (code << 6) | (next & 0x3Fu);
        }
        const int byte = Reverse()[code];
        if (byte < 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
            if (!utf8Output || !ShowsAsItself(code)) return fail(std::string(name) + " has no windows-1251 form");
            const std::string written(text.substr(i, static_cast<std::size_t>(form->Length)));
            return fail("'" + written + "' (" + name + ") has no windows-1251 form");
        }
        outcome.Text += static_cast<char>(byte);
        i += static_cast<std::size_t>(form->Length);
        ++column;
        if (code == '\n') {
            ++line;
            column = 0;
        }
    }
    return outcome;
}

// The filter streams the converter's output; a whole text in one read
// gives the whole result or the error.
Outcome Filtered(const FilterOptions& options, std::string_view text) {
    Filter filter(options);
    Outcome outcome;
    try {
        outcome.Text = filter.Feed(text);
        outcome.Text += filter.Finish();
    } catch (const codepage::TextFault& error) {
        outcome = {"", error.what()};
    }
    return outcome;
}

std::string Decoded(std::string_view text) {
    LuaEscapeDecoder decoder;
    std::string out;
    decoder.Feed(text, out);
    decoder.Finish(out);
    return out;
}

void RequireSame(const Outcome& expected, const Outcome& actual, const char* path, std::string_view input) {
    const std::string context = std::string(path) + ", text " + fuzz::Shown(input);
    fuzz::Require(actual.Error == expected.Error, "the same error at the same line and column",
                  context + "\n  expected: " + expected.Error + "\n  actual:   " + actual.Error);
    if (expected.Error.empty())
        fuzz::Require(actual.Text == expected.Text, "the same bytes",
                      context + "\n" + fuzz::Difference(expected.Text, actual.Text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Outcome expected = ReferenceConvert(text, false);
    const std::string utf8Error = ReferenceConvert(text, true).Error;

    Outcome plain;
    try {
        plain.Text = codepage::Utf8ToCp1251(text);
    } catch (const codepage::TextFault& error) {
        plain.Error = error.what();
    }
    RequireSame(expected, plain, "plain conversion", text);

    // The same converter writes each byte's escape as it goes: it must
    // agree with converting first and encoding after.
    const AnsiText escaped = EncodeForLua(expected.Text);
    RequireSame({escaped, expected.Error}, Filtered({
        .Encodings = {.From = Encoding::Utf8, .To = Encoding::Cp1251}}, text),
                "encoded to windows-1251", text);
    RequireSame({codepage::Cp1251ToUtf8(escaped), utf8Error}, Filtered({
        .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8}}, text),
                "encoded to UTF-8", text);
    RequireSame({codepage::Cp1251ToUtf8(Decoded(expected.Text)), utf8Error},
                Filtered({
                    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8},
                    .Decode = true}, text), "decoded to UTF-8", text);
    return 0;
}
