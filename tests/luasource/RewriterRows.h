// RewriterRows: the rewriter's table of scripts at the places where Lua's lexical rules are easy to get wrong.
#pragma once

#include <string>
#include <vector>

#include "luasource/ScriptRewriter.h"

namespace rows {

using codepage::Encoding;
using luasource::ScriptMode;
using luasource::ScriptOptions;

// Pins what the rewriter must give for short Lua scripts: option sets first, then one table of
// cases. A row carries the script and options that Rewrite takes, with the output and messages
// expected in Rewritten, so a case is data with no code of its own. An option set fixes the
// encoding read, the encoding written, the encoding of the bytes that strings stand for, a mode
// and sometimes a Lua version. With the defaults used here 'я1' becomes '\2551': я is byte 255 in
// windows-1251, and an escape of three full digits cannot swallow the 1.
constexpr ScriptOptions Encode{};
// Strings decides which bytes an escape names, whatever the script itself is stored in. Here 'Т№'
// gives five escapes, 208 162 for the first character and 226 132 150 for the second, where
// windows-1251 strings would give one escape for each character.
constexpr ScriptOptions EncodeUtf8Strings{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Utf8},
    .Mode = ScriptMode::Encode};
// Nothing is converted here: the byte CF in a literal becomes \207, while the same byte in a
// comment passes through as it is. The bytes EF BB BF at the start still count as a byte-order
// mark, not as three letters, and a # line behind them is still skipped. Were it not, the [[ on
// that line would open a long string and hide the literal below it.
constexpr ScriptOptions EncodeFromCp1251{
    .Encodings = {.From = Encoding::Cp1251, .To = Encoding::Cp1251, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Encode};
// The one named set where From and To differ, so it shows which setting governs which text.
// Outside strings To decides: the comment bytes CF B9 come out as П№ in UTF-8. Inside a literal
// Strings decides: CF stays \207. A leading byte-order mark is copied byte for byte, since
// converting it as windows-1251 text would turn it into three letters.
constexpr ScriptOptions Cp1251ToUtf8{
    .Encodings = {.From = Encoding::Cp1251, .To = Encoding::Utf8, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Encode};
// Turns escapes back into characters only where that leaves the string's value alone:
// "\207\240\xE8" becomes "При". Escapes of ASCII such as \065 or \010 stay, and so does \152,
// which is no character in windows-1251. Long strings are left as they are, because \207 between
// long brackets is four characters of text and not an escape.
constexpr ScriptOptions Decode{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Decode};
// With UTF-8 strings one character may take several escapes, decimal and hexadecimal alike, and
// they decode only as a whole. In \208\208\162 the first \208 has no continuation and stays, then
// \208\162 becomes Т. The pair \194\133 is well formed but means the control character U+0085, so
// it stays escaped too.
constexpr ScriptOptions DecodeUtf8Strings{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Utf8},
    .Mode = ScriptMode::Decode};
// An escaped character that the output encoding lacks is no fault: \208\162 becomes the byte D2,
// while the four escapes of U+1F600 stay as written. That differs from the same character standing
// unescaped in a script to be written as windows-1251, which ends the run with an error.
constexpr ScriptOptions DecodeToCp1251{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Cp1251, .Strings = Encoding::Utf8},
    .Mode = ScriptMode::Decode};
constexpr ScriptOptions Check{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Check};
constexpr ScriptOptions Encode51{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Encode,
    .Version = luasource::LuaVersion::Lua51};
// One escape that 5.1 reads as text keeps its whole literal from being decoded: "\207\xCF\240"
// stays, though \207 alone could be П. In '\207\\xCF' the doubled backslash is an escape of its
// own and xCF is ordinary text, so that literal does decode, to 'П\\xCF'.
constexpr ScriptOptions Decode51{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Decode,
    .Version = luasource::LuaVersion::Lua51};
constexpr ScriptOptions Check51{
    .Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Cp1251},
    .Mode = ScriptMode::Check,
    .Version = luasource::LuaVersion::Lua51};

// Rows are written as brace lists in member order, so a member moved or put in the middle changes
// what the values in the table mean. Only a new member at the end, with a default, leaves the rows
// as they are.
struct Row {
    // Says which rule the row pins. It is a bare pointer to a string literal, which lives as long
    // as the program; a name built at run time would need an owner that outlives the row.
    const char* Name;
    // Held by value, so a row can build a set that has no name above. The form {Utf8, Cp1251,
    // Cp1251, Encode} fills From, To and Strings, then Mode, by position and with the inner braces
    // left out; two encodings swapped there would still compile.
    ScriptOptions Options;
    // The exact bytes of the script. A \x escape in C++ takes as many hexadecimal digits as follow
    // it, so a letter from a to f right after one needs the literal split in two. A zero byte
    // would end the text early, since the string is made from a plain literal. Raw literals show
    // backslashes just as Lua gets them.
    std::string Script;
    // Rows that end in a fault leave this empty, as Rewrite clears its output then. Empty does not
    // by itself mean failure: the empty script expects no output and no messages. Findings alone
    // do not stop the output, so a row with non-ASCII code expects both.
    std::string Output;                 // ignored in Check mode and on failure
    // Listed in the order they are said, in the form Located builds. Lines and columns start at 1,
    // and in a UTF-8 script a column counts characters: after "-- ё" the bad byte is at 1:5,
    // though five bytes precede it. An unfinished string or comment is placed at its opening, not
    // where the script ends.
    std::vector<std::string> Messages;  // findings, then the error if any
};

// A keep comment spares the literals that end on its line, even those begun earlier: [[Я, an empty
// line and Я]] before the comment stays whole, and a fault inside it goes unreported. One that
// closes a line sooner is rewritten. When a long string becomes quoted, line breaks must survive
// so that later lines keep their numbers: the first break, which Lua drops, moves before the
// quote, and the others get a backslash. Expected values must hold for a script fed whole or in
// pieces, since Rewrite allows both.
inline const Row Rows[] = {
    // Encoding: what changes inside literals
    {"cyrillic in a short string", Encode, "x = \"Привет\"", "x = \"\\207\\240\\232\\226\\229\\242\"", {}},
    {"digit after a letter", Encode, "x = 'я1'", "x = '\\2551'", {}},
    {"the other quote, tab kept", Encode, "x = 'a\"\tб'", "x = 'a\"\t\\225'", {}},
    {"printable ASCII kept, controls escaped", Encode, "x = \"_~'\x01\x7F\"", "x = \"_~'\\001\\127\"", {}},
    {"escapes stay as written", Encode, R"(x = "\"\\\n\x41\u{41F}\65я\z  б")",
     R"(x = "\"\\\n\x41\u{41F}\65\255\z  \225")", {}},
    {"backslash CR LF in a string", Encode, "x = \"а\\\r\nб\"", "x = \"\\224\\\r\n\\225\"", {}},
    {"\\z across line breaks", Encode, "x = \"а\\z\r\n  \n\tб\"", "x = \"\\224\\z\r\n  \n\t\\225\"", {}},
    {"]] inside a short string", Encode, "x = \"]]я\" --я", "x = \"]]\\255\" --я", {}},
    {"strings as UTF-8", EncodeUtf8Strings, "x = 'Т№'", "x = '\\208\\162\\226\\132\\150'", {}},
    {"stored as windows-1251", EncodeFromCp1251, "x = '\xCF\xB9' -- \xCF", "x = '\\207\\185' -- \xCF", {}},
    {"windows-1251 to UTF-8 outside strings", Cp1251ToUtf8, "x = '\xCF' -- \xCF\xB9",
     "x = '\\207' -- П№", {}},
    // Long brackets
    {"long string with nothing to escape stays", Encode, "x = [==[a\n\"q\" ]] \\]==]", "x = [==[a\n\"q\" ]] \\]==]", {}},
    {"long string becomes quoted", Encode, "x = [[я \"q\" \\ ']]", "x = \"\\255 \\\"q\\\" \\\\ '\"", {}},
    {"dropped first break goes before the quote", Encode, "x = [[\nя\nб]] y()",
     "x = \n\"\\255\\\n\\225\" y()", {}},
    {"CR LF and LF CR stay one break each", Encode, "x = [=[\r\nя\r\n\n\r\r]=]",
     "x = \r\n\"\\255\\\r\n\\\n\r\\\r\"", {}},
    {"the dropped break stays a line of its own after a lone CR", Encode, "f\r[[\nя]] g\n[[\rя]]",
     "f\r \n\"\\255\" g\n \r\"\\255\"", {}},
    {"closes only at its own level", Encode, "x = [==[я]]=]]==]", "x = \"\\255]]=]\"", {}},
    {"[= without its [ is not a bracket", Encode, "x = a[=='я'", "x = a[=='\\255'", {}},
    {"a bracket inside brackets", Encode, "t[ [[я]] ] = 1", "t[ \"\\255\" ] = 1", {}},
    // Comments
    {"line comment untouched", Encode, "-- 'я' [[я]]\nx = 'я'", "-- 'я' [[я]]\nx = '\\255'", {}},
    {"long comment at its level", Encode, "--[==[ 'я' ]] ]==] x = 'я'", "--[==[ 'я' ]] ]==] x = '\\255'", {}},
    {"--[ is a line comment", Encode, "--[ 'я'\nx = 'я'", "--[ 'я'\nx = '\\255'", {}},
    {"--[= without [ is a line comment", Encode, "--[=x 'я'\nx = 'я'", "--[=x 'я'\nx = '\\255'", {}},
    {"minus is not a comment", Encode, "x = 1 - -'я'", "x = 1 - -'\\255'", {}},
    {"first line after #", Encode, "#!/usr/bin/lua 'я'\nx = 'я'", "#!/usr/bin/lua 'я'\nx = '\\255'", {}},
    // Keep comments after lines that hold none, which go by unjudged: where those end, and what crosses that end
    {"a keep comment after lines with none", Encode, "a = 'Я'\nb = 'Я'\r\n\nc = 'Я' -- vornelik: keep\n\rd = 'Я'",
     "a = '\\223'\nb = '\\223'\r\n\nc = 'Я' -- vornelik: keep\n\rd = '\\223'", {}},
    {"a long string onto the kept line", Encode, "a = 'Я'\nb = [[Я\n\nЯ]] -- vornelik: keep\nc = [[Я\n]]",
     "a = '\\223'\nb = [[Я\n\nЯ]] -- vornelik: keep\nc = \"\\223\\\n\"", {}},
    {"a long string onto the kept line past brackets of other levels", Encode, "a = 'Я'\nb = [==[Я]]]=]\n]==] -- vornelik: keep\nc = 'Я'",
     "a = '\\223'\nb = [==[Я]]]=]\n]==] -- vornelik: keep\nc = '\\223'", {}},
    {"a long string that closes before the kept line", Encode, "a = [==[Я]]\n]==]\nb = 'Я' -- vornelik: keep",
     "a = \"\\223]]\\\n\"\nb = 'Я' -- vornelik: keep", {}},
    {"a quoted literal over a break onto the kept line", Encode, "a = 'Я'\nb = 'Я\\\r\nЯ' -- vornelik: keep\nc = 'Я'",
     "a = '\\223'\nb = 'Я\\\r\nЯ' -- vornelik: keep\nc = '\\223'", {}},
    {"\\z over lines onto the kept line", Encode, "a = 'Я'\nb = 'Я\\z \n\n\t Я' -- vornelik: keep\nc = 'Я'",
     "a = '\\223'\nb = 'Я\\z \n\n\t Я' -- vornelik: keep\nc = '\\223'", {}},
    {"a long comment over the lines' end, then a keep comment", Encode,
     "x = 1\na = 'Я' --[[ Я\nЯ ]] b = 'Я' -- vornelik: keep\nc = 'Я'",
     "x = 1\na = '\\223' --[[ Я\nЯ ]] b = 'Я' -- vornelik: keep\nc = '\\223'", {}},
    {"a block after lines with none", Encode, "a = 'Я'\nb = 'Я'\n-- vornelik: keep begin\nc = 'Я'\n-- vornelik: keep end\nd = 'Я'",
     "a = '\\223'\nb = '\\223'\n-- vornelik: keep begin\nc = 'Я'\n-- vornelik: keep end\nd = '\\223'", {}},
    {"the word elsewhere, or nearly, keeps nothing", Encode, "a = 'Я' -- vornelic vorneliK\nb = 'vornelik'\nc = 'Я' -- vornelik:  keep\nd = 'Я'",
     "a = '\\223' -- vornelic vorneliK\nb = 'vornelik'\nc = '\\223' -- vornelik:  keep\nd = '\\223'", {}},
    {"a fault in a literal over the lines' end that is kept", Encode, "x = 1\nb = [[\xC3(\n]] -- vornelik: keep\nc = 'Я'",
     "x = 1\nb = [[\xC3(\n]] -- vornelik: keep\nc = '\\223'", {}},
    {"a fault in a literal before the kept line", Encode, "x = 1\nb = [[Я\xC3(\n]]\nc = 'Я' -- vornelik: keep", "",
     {"2:8: invalid UTF-8 sequence C3 28"}},
    {"a fault in code before the kept line", Encode, "x = 1\ny = 'Я' ё\nc = 'Я' -- vornelik: keep\n\xC3", "",
     {"2:9: non-ASCII character 'ё' (U+0451) outside strings and comments", "4:1: invalid UTF-8 sequence C3"}},
    {"decode after lines with none, up to a kept line", Decode,
     "a = '\\207'\nb = \"\\207\\\n\\207\" -- vornelik: keep\nc = '\\207' --[[\n]] d = '\\207' -- vornelik: keep\ne = '\\207'",
     "a = 'П'\nb = \"\\207\\\n\\207\" -- vornelik: keep\nc = 'П' --[[\n]] d = '\\207' -- vornelik: keep\ne = 'П'", {}},
    {"check after lines with none, up to a kept line", Check, "a = 'Я'\nb = [[\nЯ]] -- vornelik: keep\nc = 'Я'", "",
     {"1:6: 'Я' (U+042F) in a string literal would be escaped", "4:6: 'Я' (U+042F) in a string literal would be escaped"}},
    // What is reported and left alone
    {"byte-order mark kept and reported", Encode, "\xEF\xBB\xBFx = 'я'", "\xEF\xBB\xBFx = '\\255'",
     {"1:1: byte-order mark (Lua 5.1 cannot load a script that starts with one)"}},
    {"byte-order mark dropped in windows-1251", {Encoding::Utf8, Encoding::Cp1251, Encoding::Cp1251, ScriptMode::Encode},
     "\xEF\xBB\xBFx = 1", "x = 1", {"1:1: byte-order mark (Lua 5.1 cannot load a script that starts with one)"}},
    {"byte-order mark and a # line in windows-1251", EncodeFromCp1251, "\xEF\xBB\xBF# [[\nprint(\"\xCF\xF0\")\n-- ]]\n",
     "\xEF\xBB\xBF# [[\nprint(\"\\207\\240\")\n-- ]]\n",
     {"1:1: byte-order mark (Lua 5.1 cannot load a script that starts with one)"}},
    {"byte-order mark kept byte for byte from windows-1251 to UTF-8", Cp1251ToUtf8, "\xEF\xBB\xBFx = '\xCF' -- \xCF",
     "\xEF\xBB\xBFx = '\\207' -- П", {"1:1: byte-order mark (Lua 5.1 cannot load a script that starts with one)"}},
    {"non-ASCII code kept and reported", Encode, "\nлок = 'я' + ф", "\nлок = '\\255' + ф",
     {"2:1: non-ASCII character 'л' (U+043B) outside strings and comments",
      "2:13: non-ASCII character 'ф' (U+0444) outside strings and comments"}},
    {"empty script", Encode, "", "", {}},
    // Faults, at their places
    {"unfinished string", Encode, "x = 1\ny = 'ab\n'", "", {"2:5: unfinished string"}},
    {"string cut by the end", Encode, "x = 'ab\\", "", {"1:5: unfinished string"}},
    {"unfinished long string", Encode, "x = [==[ab]]\n", "", {"1:5: unfinished long string"}},
    {"unfinished long comment", Encode, "ё --[[ x ]=]", "", {"1:1: non-ASCII character 'ё' (U+0451) outside strings and comments",
                                                          "1:3: unfinished long comment"}},
    {"invalid UTF-8 in a comment", Encode, "-- ё\xC3\x28", "", {"1:5: invalid UTF-8 sequence C3 28"}},
    {"character cut by the end", Encode, "x = 1 -- \xD0", "", {"1:10: invalid UTF-8 sequence D0"}},
    {"character cut short by the next one's lead", Encode, "-- \xD1\xD0@", "", {"1:4: invalid UTF-8 sequence D1 D0"}},
    {"the same, three bytes long", Encode, "-- \xE2\x82\xD1\xD0", "", {"1:4: invalid UTF-8 sequence E2 82 D1"}},
    {"a character cut short by a quote", Encode, "x = \xD4'a'", "", {"1:5: invalid UTF-8 sequence D4 27"}},
    {"a character cut short by a dash", Decode, "\x07\xD4-[[", "", {"1:2: invalid UTF-8 sequence D4 2D"}},
    // Judged where the character's first byte is stored, whichever region holds it
    {"four bytes cut short by a quote", Encode, "x = 'a\xF0\x9F\x98'", "", {"1:7: invalid UTF-8 sequence F0 9F 98 27"}},
    {"four bytes cut short in a long string", Encode, "x = [[\n\xF0\x9F\x98]]", "",
     {"2:1: invalid UTF-8 sequence F0 9F 98 5D"}},
    {"a character cut short after a backslash", Check, "x = 'a\\\xE2\x82'", "", {"1:8: invalid UTF-8 sequence E2 82"}},
    {"a surrogate's bytes in a string", Check, "x = '\xD0\xBF\xED\xA0\x80'", "",
     {"1:6: 'п' (U+043F) in a string literal would be escaped", "1:7: invalid UTF-8 sequence ED A0"}},
    {"the first fault in code, not a later one", Decode, "x = \xD0\xBA\xD0R \x80", "",
     {"1:6: invalid UTF-8 sequence D0 52"}},
    {"a character with no form before a later fault", {Encoding::Utf8, Encoding::Cp1251, Encoding::Cp1251, ScriptMode::Decode},
     "\xE2\xAB\x80 \x94", "", {"1:1: '\xE2\xAB\x80' (U+2AC0) has no windows-1251 form"}},
    {"no windows-1251 form", Encode, "x = 'ёё😀'", "", {"1:8: '😀' (U+1F600) has no windows-1251 form"}},
    {"no windows-1251 form in a long string", Encode, "x = [[\n😀]]", "", {"2:1: '😀' (U+1F600) has no windows-1251 form"}},
    {"no windows-1251 form in a comment written as windows-1251",
     {Encoding::Utf8, Encoding::Cp1251, Encoding::Cp1251, ScriptMode::Encode}, "-- 😀", "",
     {"1:4: '😀' (U+1F600) has no windows-1251 form"}},
    {"backslash before a letter", Encode, "x = 'a\\я'", "", {"1:7: invalid escape sequence: '\\' before 'я' (U+044F)"}},
    {"backslash before a control byte", Encode, "x = 'a\\\x01'", "", {"1:7: invalid escape sequence: '\\' before U+0001"}},
    // Decoding
    {"decode letters", Decode, R"(x = "\207\240\xE8", 'я')", R"(x = "При", 'я')", {}},
    {"decode keeps ASCII escapes", Decode, R"(x = "\065\"\\\010\x41\2071")", R"(x = "\065\"\\\010\x41П1")", {}},
    {"decode keeps what is no character", Decode, R"(x = "\152\133\160")", "x = \"\\152…\u00A0\"", {}},
    {"decode leaves long strings and comments", Decode, R"(x = [[\207]] --\207)", R"(x = [[\207]] --\207)", {}},
    {"decode UTF-8 strings", DecodeUtf8Strings, R"(x = "\208\162\xE2\x84\x96\208x\208\208\162\194\133")",
     R"(x = "Т№\208x\208Т\194\133")", {}},
    {"decode to windows-1251 keeps what it cannot write", DecodeToCp1251, R"(x = "\208\162\240\159\152\128")",
     "x = \"\xD2\\240\\159\\152\\128\"", {}},
    // Checking
    {"check names each literal once", Check, "x = 'ok'\ny = 'яя' .. [[\nа\nб]]\nz = \"\x01\"", "",
     {"2:6: 'я' (U+044F) in a string literal would be escaped", "3:1: 'а' (U+0430) in a string literal would be escaped",
      "5:6: U+0001 in a string literal would be escaped"}},
    {"check of a clean script", Check, "x = '\\207' -- я\n", "", {}},
    // A message is UTF-8 whatever the script is written in: it goes to terminals, logs and reports
    {"check names the character in UTF-8 in a windows-1251 script", {Encoding::Cp1251, Encoding::Cp1251, Encoding::Cp1251, ScriptMode::Check},
     "x = '\xFF'", "", {"1:6: 'я' (U+044F) in a string literal would be escaped"}},
    // The host's Lua: 5.1 reads \x, \z and \u{} as text, and each is told where it stands
    {"5.1: escapes it lacks stay and are told", Encode51, R"(x = "я\x41\z  б\u{41F}\xc")",
     R"(x = "\255\x41\z  \225\u{41F}\xc")",
     {R"(1:7: Lua 5.1 reads \x41 as the text x41)", R"(1:11: Lua 5.1 reads \z as the text z)",
      R"(1:16: Lua 5.1 reads \u{41F} as the text u{41F})", R"(1:23: Lua 5.1 reads \xc as the text xc)"}},
    {"5.1: \\z does not skip a line break", Encode51, "x = '\\z\ny'", "",
     {R"(1:6: Lua 5.1 reads \z as the text z)", "1:5: unfinished string"}},
    {"5.1: a literal with an escape read as text is not decoded", Decode51,
     R"(x = "\207\xCF\240", '\207\\xCF' .. "\207\z\240")", R"(x = "\207\xCF\240", 'П\\xCF' .. "\207\z\240")", {}},
    {"5.1: the same with UTF-8 strings", {.Encodings = {.From = Encoding::Utf8, .To = Encoding::Utf8, .Strings = Encoding::Utf8},
                                           .Mode = ScriptMode::Decode, .Version = luasource::LuaVersion::Lua51},
     R"(x = "\208\159\208\xCF\159", "\208\159")", R"(x = "\208\159\208\xCF\159", "П")", {}},
    {"5.1: check tells a code left open, not \\q", Check51, R"(x = '\u{41F' .. '\q')", "",
     {R"(1:6: Lua 5.1 reads \u{41F as the text u{41F)"}},
    {"5.1: a code cut by the end", Check51, R"(x = '\u{4)", "",
     {R"(1:6: Lua 5.1 reads \u{4 as the text u{4)", "1:5: unfinished string"}},
    {"5.1: a backslash before a letter is the letter", Encode51, "x = 'a\\я\\\x01б'", "x = 'a\\255\\001\\225'", {}},
    {"5.1: decoding keeps that backslash", Decode51, "x = '\\я\\255'", "x = '\\яя'", {}},
    {"5.1: check tells the letter", Check51, "x = 'a\\я'", "", {"1:8: 'я' (U+044F) in a string literal would be escaped"}},
    {"5.4: a code point is one escape", Check, "x = '\\u{41F}я'", "", {"1:13: 'я' (U+044F) in a string literal would be escaped"}},
    {"check names a character that hides by its code", Check, "x = 'a\u00AD'", "",
     {"1:7: U+00AD in a string literal would be escaped"}},
};

}  // namespace rows
