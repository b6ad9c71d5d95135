// Clean text is never taken for an editor's accident: random text of the windows-1251 repertoire, Russian
// words, Latin-1 and Greek, in strings and comments of UTF-8 and windows-1251 scripts, with a U+FFFD here
// and there, gets no encoding finding from the check or the repair; nor do the scripts the tests hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "codepage/Unicode.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptFindings.h"
#include "tests/luasource/HandWrittenScripts.h"
#include "tests/luasource/ScriptGenerator.h"
#include "tests/support/Files.h"
#include "tests/support/RealWorldScripts.h"
#include "tests/support/ScriptBreaker.h"

namespace {

using codepage::Encoding;
using luasource::Finding;
using luasource::FindingKind;

// Scripts of text as people write it, UTF-8; each statement on a line of its own.
class CleanTextGenerator {
public:
    explicit CleanTextGenerator(unsigned seed) : random_(seed) {}

    // With cp1251Only, only text that windows-1251 can hold.
    std::string Script(bool cp1251Only) {
        cp1251Only_ = cp1251Only;
        std::string script;
        const int statements = Between(1, 10);
        for (int i = 0; i < statements; ++i) script += Statement() + "\n";
        return script;
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }

    // Any character windows-1251 has beyond ASCII; 0x98 is none.
    std::string RandomWord() {
        std::string bytes;
        const int length = Between(1, 5);
        while (static_cast<int>(bytes.size()) < length) {
            const int byte = Between(0x80, 0xFF);
            if (byte != 0x98) bytes += static_cast<char>(byte);
        }
        return codepage::Cp1251ToUtf8(bytes);
    }

    // Words and the signs that stand beside them, some of them the very
    // characters a misreading is made of (Р», С…, Ё, №, —).
    std::string RussianWord() {
        static const std::vector<std::string> Words = {
            "Привет", "мир", "ёлка", "Игра", "съешь", "щи", "ЧЁРТ", "«Правда»", "№5", "—", "…", "и", "в",
            "Я", "ООО «ТЕХНО-Р»", "С…", "Р.", "т.е.", "Ы»", "ЕЁ", "В°", "25°С", "Ў", "їжак", "Ґ", "€", "™"};
        return Pick(Words);
    }

    std::string Latin1Word() {
        static const std::vector<std::string> Words = {"àáâãäå", "ß", "façade", "niño", "café", "Ä", "©", "°", "±", "·",
                                                       "···",    "½", "é",      "Ø",    "¿qué?", "ÿ"};
        return Pick(Words);
    }

    std::string GreekWord() {
        static const std::vector<std::string> Words = {"τεχ", "αβγ", "Ω", "λόγος", "π", "μ", "ΣΩ"};
        return Pick(Words);
    }

    std::string Word() {
        switch (Between(0, cp1251Only_ ? 3 : 7)) {
            case 0: return RandomWord();
            case 1: return RussianWord();
            case 2: return Pick<std::string>({"abc", "x1", "ok", "a-b", "2024"});
            case 3: return RandomWord() + Pick<std::string>({"", "1", "."}) + RandomWord();
            case 4: return Latin1Word();
            case 5: return GreekWord();
            case 6: return std::string(codepage::ReplacementUtf8);
            default: return RussianWord() + " " + std::string(codepage::ReplacementUtf8);
        }
    }

    std::string Text() {
        std::string text = Word();
        const int words = Between(0, 4);
        for (int i = 0; i < words; ++i) text += " " + Word();
        return text;
    }

    std::string Statement() {
        const std::string v = "v" + std::to_string(Between(1, 9));
        switch (Between(0, 5)) {
            case 0: return "local " + v + " = \"" + Text() + "\"";
            case 1: return v + " = '" + Text() + "' .. '" + Text() + "'";
            case 2: return "f([[" + Text() + "\n" + Text() + "]])";
            case 3: return "--[==[ " + Text() + "\n" + Text() + " ]==]";
            default: return "x = 1 -- " + Text();
        }
    }

    std::mt19937 random_;
    bool cp1251Only_ = false;
};

bool AtReplacement(std::string_view script, const Finding& finding) {
    return finding.Length == codepage::ReplacementUtf8.size() &&
           script.substr(finding.Where.Offset, finding.Length) == codepage::ReplacementUtf8;
}

// What says the script was misread or is written in two encodings. A
// U+FFFD is told where it stands (the check: wrong-encoding, the repair:
// replaced text), and only there.
bool ClaimsAccident(std::string_view script, const Finding& finding) {
    switch (finding.Kind) {
        case FindingKind::DoubleEncoding:
        case FindingKind::MixedEncoding:
        case FindingKind::AmbiguousEncoding: return true;
        case FindingKind::WrongEncoding: return !AtReplacement(script, finding);
        case FindingKind::ReplacedText:
            return script.substr(finding.Where.Offset, finding.Length).find(codepage::ReplacementUtf8) == std::string_view::npos;
        default: return false;
    }
}

// Every claim of an accident the check and the repair make of one script, in its encoding.
std::vector<std::string> Claims(std::string_view script, Encoding in) {
    std::vector<std::string> claims;
    const auto add = [&](const char* by, const std::vector<Finding>& findings) {
        for (const Finding& finding : findings)
            if (ClaimsAccident(script, finding))
                claims.push_back(std::string(by) + ": " + std::string(luasource::CodeOf(finding.Kind)) + " " +
                                 finding.Message);
    };
    for (Encoding strings : {Encoding::Cp1251, Encoding::Utf8}) {
        const luasource::ScriptOptions options{.Encodings = {.From = in, .To = in, .Strings = strings},
                                               .Mode = luasource::ScriptMode::Check};
        add("check", luasource::CheckScript(script, options));
    }
    for (luasource::RepairScope scope : {luasource::RepairScope::LuaScript, luasource::RepairScope::PlainText}) {
        const luasource::RepairedText repaired = luasource::RepairEncoding(script, scope, std::nullopt);
        add("repair", repaired.Findings);
        if (repaired.Text != script) claims.push_back("repair: the text changed");
    }
    return claims;
}

// The script as it is, and in windows-1251 where every character has a form there.
void ExpectNoClaims(const std::string& name, const std::string& utf8) {
    const std::vector<std::string> claims = Claims(utf8, Encoding::Utf8);
    EXPECT_TRUE(claims.empty()) << name << " in UTF-8:\n" << utf8 << "\n" << claims.front();
    std::string cp1251;
    if (!breaker::Cp1251Form(utf8, cp1251)) return;
    const std::vector<std::string> inCp1251 = Claims(cp1251, Encoding::Cp1251);
    EXPECT_TRUE(inCp1251.empty()) << name << " in windows-1251:\n" << utf8 << "\n" << inCp1251.front();
}

// Text users met reported: two characters typed in a comment, and Greek and
// Latin-1 in a file that holds a U+FFFD on purpose.
TEST(CleanText, TextUsersMet) {
    const std::string scripts[] = {
        "-- \"У¦\"\nx = 1\n",
        "-- \"РЌ\"\n",
        "local t = { \"τεχ\", \"àáâãäå\", \"···\" }\nlocal bad = \"\uFFFD\" -- what a decoder leaves\n",
    };
    for (const std::string& script : scripts) ExpectNoClaims(script, script);
}

TEST(CleanText, GeneratedTextIsNeverAnAccident) {
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        CleanTextGenerator generator(seed);
        ExpectNoClaims("seed " + std::to_string(seed), generator.Script(seed % 2 == 0));
    }
}

TEST(CleanText, ScriptsTheTestsHoldAreNeverAnAccident) {
    for (const Script& script : HandWritten) ExpectNoClaims(script.Name, script.Text);
    for (const RealWorldScript& script : RealWorld) ExpectNoClaims(script.Name, script.Text);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        ScriptGenerator generator(seed);
        ExpectNoClaims("generated " + std::to_string(seed),
                       generator.Script({.Modern = seed % 2 == 0, .Cp1251Only = seed % 3 != 0}));
    }
    // A seed's first byte chooses the target's options; the script follows.
    const std::filesystem::path seeds = std::filesystem::path(VORNELIK_FUZZ_CORPUS) / "lua_source";
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string seed = ReadFile(entry.path());
        if (seed.size() < 2) continue;
        const std::string text = seed.substr(1);
        const bool cp1251 = codepage::ReadRun(text).Shape == codepage::RunShape::Cp1251;
        ExpectNoClaims("seed " + entry.path().filename().string(), cp1251 ? codepage::Cp1251ToUtf8(text) : text);
    }
}

}  // namespace
