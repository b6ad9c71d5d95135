// The one reader of an escape: what each Lua makes of it, and that a cut anywhere in it waits rather than misreads.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "luasource/internal/LuaEscapes.h"

namespace {

using luasource::EscapeKind;
using luasource::LuaEscape;
using luasource::LuaVersion;
using luasource::ReadLuaEscape;

constexpr LuaVersion Versions[] = {LuaVersion::Lua51, LuaVersion::Lua52, LuaVersion::Lua53, LuaVersion::Lua54,
                                   LuaVersion::LuaJit};

// Each escape is followed by a byte it does not take, but where it says otherwise.
struct Row {
    const char* Name;
    std::string Text;
    LuaVersion Version;
    std::size_t Size;  // of the escape as cut
    EscapeKind Kind;
    std::string Value;  // what it stands for, or for a refusal the part named and why
};

const Row Rows[] = {
    {"decimal of a letter", "\\2071", LuaVersion::Lua54, 4, EscapeKind::Bytes, "\xCF"},
    {"decimal past a byte", "\\256", LuaVersion::Lua54, 4, EscapeKind::TooLarge, ""},
    {"hex", "\\xCFa", LuaVersion::Lua52, 4, EscapeKind::Bytes, "\xCF"},
    {"hex read as text", "\\xCFa", LuaVersion::Lua51, 4, EscapeKind::ReadAsText, ""},
    {"hex with one digit", "\\x4g", LuaVersion::Lua53, 3, EscapeKind::Refused, "\\x4: hexadecimal digit expected"},
    {"LuaJIT's one reason", "\\x4g", LuaVersion::LuaJit, 3, EscapeKind::Refused, "\\x4: invalid escape sequence"},
    {"skip", "\\z ", LuaVersion::Lua52, 2, EscapeKind::Skip, ""},
    {"skip read as text", "\\z ", LuaVersion::Lua51, 2, EscapeKind::ReadAsText, ""},
    {"line break", "\\\r\n\r", LuaVersion::Lua54, 3, EscapeKind::Break, "\n"},
    {"code point", "\\u{41F}}", LuaVersion::Lua53, 7, EscapeKind::Bytes, "\xD0\x9F"},
    {"31 bits in six bytes", "\\u{7FFFFFFF}", LuaVersion::Lua54, 12, EscapeKind::Bytes, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    {"past 5.3's largest code", "\\u{110000}", LuaVersion::Lua53, 10, EscapeKind::Refused, "\\u{110000: UTF-8 value too large"},
    {"LuaJIT's surrogate", "\\u{D800}", LuaVersion::LuaJit, 8, EscapeKind::Refused, "\\u{D800}: invalid escape sequence"},
    {"code point without digits", "\\u{}", LuaVersion::Lua54, 4, EscapeKind::Refused, "\\u{: hexadecimal digit expected"},
    {"code point left open", "\\u{41F\"", LuaVersion::Lua54, 6, EscapeKind::Refused, "\\u{41F: missing '}'"},
    {"code point without braces", "\\u41", LuaVersion::Lua54, 2, EscapeKind::Refused, "\\u: missing '{'"},
    {"code point in 5.2", "\\u{41F}", LuaVersion::Lua52, 7, EscapeKind::Refused, "\\u: invalid escape sequence"},
    {"code point read as text", "\\u{41F}", LuaVersion::Lua51, 7, EscapeKind::ReadAsText, ""},
    {"unknown", "\\q", LuaVersion::Lua54, 2, EscapeKind::Refused, "\\q: invalid escape sequence"},
    {"unknown in 5.1", "\\q", LuaVersion::Lua51, 2, EscapeKind::Unknown, ""},
    {"before a letter", "\\\xD0\x9F", LuaVersion::Lua54, 3, EscapeKind::Unkept, ""},
    {"before a letter in 5.1", "\\\xD0\x9F", LuaVersion::Lua51, 3, EscapeKind::Character, ""},
    {"before a control byte", "\\\x01", LuaVersion::Lua53, 2, EscapeKind::Unkept, ""},
};

std::string Shown(const LuaEscape& escape) {
    if (escape.Kind == EscapeKind::Refused) return std::string(escape.Text.substr(0, escape.Length)) + ": " + std::string(escape.Why);
    return std::string(escape.Value());
}

TEST(ReadLuaEscape, Rows) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        const LuaEscape escape = ReadLuaEscape(row.Text, true, row.Version, true);
        EXPECT_EQ(escape.Text.size(), row.Size);
        EXPECT_EQ(escape.Kind, row.Kind);
        EXPECT_EQ(Shown(escape), row.Value);
    }
}

// The text 5.1 reads is what follows the backslash; a refused code's '}' is text in every Lua that refuses it.
TEST(ReadLuaEscape, WhatIsReadAsCharacters) {
    EXPECT_EQ(ReadLuaEscape("\\xCF", true, LuaVersion::Lua51, true).Rest(), "xCF");
    EXPECT_EQ(ReadLuaEscape("\\u{110000}", true, LuaVersion::Lua53, true).Rest(), "}");
    EXPECT_EQ(ReadLuaEscape("\\u{41F}", true, LuaVersion::Lua52, true).Rest(), "{41F}");
    EXPECT_EQ(ReadLuaEscape("\\256", true, LuaVersion::Lua54, true).Rest(), "");
}

// Read from a piece that ends anywhere inside it, an escape either waits for
// more or is cut where the whole text cuts it, in every Lua.
TEST(ReadLuaEscape, AnyCutWaitsOrAgrees) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        for (LuaVersion version : Versions) {
            const LuaEscape whole = ReadLuaEscape(row.Text, true, version, true);
            for (std::size_t cut = 2; cut <= row.Text.size(); ++cut) {
                const LuaEscape part = ReadLuaEscape(std::string_view(row.Text).substr(0, cut), false, version, true);
                if (part.Text.empty()) {
                    EXPECT_LE(cut, whole.Text.size() + 1) << "waited past the escape's end, cut at " << cut;
                    continue;
                }
                EXPECT_EQ(part.Text.size(), whole.Text.size()) << "cut at " << cut;
                EXPECT_EQ(part.Kind, whole.Kind) << "cut at " << cut;
                EXPECT_EQ(Shown(part), Shown(whole)) << "cut at " << cut;
            }
        }
    }
}

// The escapes a check takes without reading them are those of one byte that
// every Lua reads so, and as long as each reads them, cut anywhere: a
// shorter look may say no, never yes where a Lua reads otherwise.
TEST(ReadOneByteEscape, AgreesWithEveryLua) {
    std::vector<std::string> texts;
    for (const Row& row : Rows) texts.push_back(row.Text);
    for (const char* text : {"\\207", "\\2555", "\\256", "\\25'", "\\0a", "\\9", "\\n", "\\\"", "\\\\", "\\x41", "\\z", "\\"})
        texts.emplace_back(text);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (std::size_t cut = 1; cut <= text.size(); ++cut) {
            const std::string_view part = std::string_view(text).substr(0, cut);
            const luasource::OneByteEscape read = luasource::ReadOneByteEscape(part);
            if (read.Length == 0) continue;
            for (LuaVersion version : Versions) {
                const LuaEscape escape = ReadLuaEscape(part, false, version, true);
                EXPECT_EQ(escape.Kind, EscapeKind::Bytes);
                EXPECT_EQ(escape.Value(), std::string(1, static_cast<char>(read.Byte))) << "cut at " << cut;
                EXPECT_EQ(escape.Text.size(), read.Length) << "cut at " << cut;
            }
        }
    }
    EXPECT_EQ(luasource::ReadOneByteEscape("\\207\\").Length, 4u);
    EXPECT_EQ(luasource::ReadOneByteEscape("\\25'").Length, 3u);
    EXPECT_EQ(luasource::ReadOneByteEscape("\\25").Length, 0u);  // a third digit may follow
    EXPECT_EQ(luasource::ReadOneByteEscape("\\256").Length, 0u);
}

}  // namespace
