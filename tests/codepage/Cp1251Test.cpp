#include <gtest/gtest.h>

#include <string>

#include "codepage/Cp1251.h"

namespace {

std::string AllBytes() {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    return bytes;
}

struct FaultRow {
    const char* name;
    std::u16string text;
    std::string reason;
    std::size_t line;
    std::size_t column;
};

const FaultRow Utf16Faults[] = {
    {"no windows-1251 form", u"ab\u4E2D", "U+4E2D has no windows-1251 form", 1, 3},
    {"on a later line", u"\u041F\r\n\u041Fx\u00E9", "U+00E9 has no windows-1251 form", 2, 3},
    {"emoji as a pair", u"a\U0001F600", "U+1F600 has no windows-1251 form", 1, 2},
    {"lone high surrogate at the end", u"a\xD83D", "unpaired surrogate U+D83D", 1, 2},
    {"lone low surrogate", u"\xDE00z", "unpaired surrogate U+DE00", 1, 1},
    {"high surrogate before a letter", u"\xD83Dz", "unpaired surrogate U+D83D", 1, 1},
};

}  // namespace

TEST(Cp1251, EveryByteSurvivesBothForms) {
    const std::string bytes = AllBytes();
    EXPECT_EQ(codepage::Utf16ToCp1251(codepage::Cp1251ToUtf16(bytes)), bytes);
    EXPECT_EQ(codepage::Utf8ToCp1251(codepage::Cp1251ToUtf8(bytes)), bytes);
}

TEST(Cp1251, KnownCharacters) {
    EXPECT_EQ(codepage::Cp1251ToUtf16("\xC0\xFF\xA8\xB8\xB9\x88\x98"), u"\u0410\u044F\u0401\u0451\u2116\u20AC\u0098");
    EXPECT_EQ(codepage::Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2 \xB9"), "Привет №");
    EXPECT_EQ(codepage::Utf16ToCp1251(std::u16string(u"\0\r\n", 3)), std::string("\0\r\n", 3));
}

TEST(Cp1251, Utf16FaultsNameTheCharacterAndPlace) {
    for (const FaultRow& row : Utf16Faults) {
        SCOPED_TRACE(row.name);
        try {
            codepage::Utf16ToCp1251(row.text);
            ADD_FAILURE() << "no error";
        } catch (const codepage::TextFault& e) {
            EXPECT_EQ(e.Reason, row.reason);
            EXPECT_EQ(e.Where.Line, row.line);
            EXPECT_EQ(e.Where.Column, row.column);
            EXPECT_EQ(std::string(e.what()), "line " + std::to_string(row.line) + ", column " +
                                                 std::to_string(row.column) + ": " + row.reason);
        }
    }
}

namespace {

// The whole text when room is left out; else piece by piece, each written
// into a buffer of that many units, as a box that takes its text in pieces does.
std::u16string Written(std::string_view ansi, codepage::LineBreaks breaks, std::size_t room = 0) {
    if (room == 0) room = codepage::Utf16Room(ansi.size(), breaks);
    std::u16string text;
    std::u16string piece(room, u'\0');
    for (;;) {
        const codepage::Utf16Piece written = codepage::Cp1251ToUtf16(ansi, breaks, piece.data(), room);
        ansi.remove_prefix(written.Taken);
        text.append(piece, 0, written.Written);
        if (written.Written == 0) break;
    }
    EXPECT_TRUE(ansi.empty()) << "stopped with " << ansi.size() << " bytes left";
    return text;
}

struct LineBreakRow {
    const char* name;
    std::string written;
    std::u16string crLf;        // as a Windows edit control holds it
    std::u16string separators;  // as a Qt document holds it
};

const LineBreakRow LineBreakRows[] = {
    {"empty", "", u"", u""},
    {"CR LF kept", "a\r\nb", u"a\r\nb", u"a\u2029b"},
    {"lone LF", "a\nb\n", u"a\r\nb\r\n", u"a\u2029b\u2029"},
    {"lone CR", "\ra\r", u"\r\na\r\n", u"\u2029a\u2029"},
    {"LF CR is two", "a\n\rb", u"a\r\n\r\nb", u"a\u2029\u2029b"},
    {"CR CR LF", "\r\r\n", u"\r\n\r\n", u"\u2029\u2029"},
    {"letters and no-break space", "\xCF\xA0\xFF", u"\u041F\u00A0\u044F", u"\u041F\u00A0\u044F"},
};

}  // namespace

// Every line break, lone CR and lone LF included, is written in the box's own
// form, and a box's separators read back as CR LF.
TEST(Cp1251, LineBreaksInEitherForm) {
    for (const LineBreakRow& row : LineBreakRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Written(row.written, codepage::LineBreaks::CrLf), row.crLf);
        EXPECT_EQ(Written(row.written, codepage::LineBreaks::Separators), row.separators);
        EXPECT_EQ(codepage::Utf16ToCp1251(row.separators, codepage::LineBreaks::Separators),
                  codepage::Utf16ToCp1251(row.crLf));
    }
    // Lines are counted at the separators too.
    try {
        codepage::Utf16ToCp1251(u"a\u2029b\u2028\u00E9", codepage::LineBreaks::Separators);
        ADD_FAILURE() << "no error";
    } catch (const codepage::TextFault& e) {
        EXPECT_EQ(e.Where.Line, 3u);
        EXPECT_EQ(e.Where.Column, 1u);
    }
    // A Windows edit control's text holds no separators of its own.
    EXPECT_THROW(codepage::Utf16ToCp1251(u"a\u2029b", codepage::LineBreaks::CrLf), codepage::TextFault);
}

// However small the pieces, they join into the whole text: a CR LF at a
// piece's end is never taken for two line breaks.
TEST(Cp1251, LineBreaksInPieces) {
    for (const LineBreakRow& row : LineBreakRows) {
        for (std::size_t room = 2; room <= 5; ++room) {
            SCOPED_TRACE(std::string(row.name) + ", room " + std::to_string(room));
            EXPECT_EQ(Written(row.written, codepage::LineBreaks::CrLf, room), row.crLf);
            EXPECT_EQ(Written(row.written, codepage::LineBreaks::Separators, room), row.separators);
        }
    }
}
