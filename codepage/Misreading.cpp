#include "codepage/Misreading.h"

#include <optional>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"

namespace codepage {

namespace {

// Each misreading about doubles a letter's bytes (three make Я eighteen), and
// no script stays that way unnoticed; the bound only keeps a hostile input
// from looping long.
constexpr int MostMisreadings = 8;

// What one walk over a text finds; it stops at the first byte that is no
// character, so a windows-1251 text costs a byte or two.
struct Survey {
    bool Valid = true;
    bool BeyondAscii = false;
    bool Cyrillic = false;      // a character of U+0400..U+04FF
    bool Long = false;          // a character of three or four bytes
    bool Replacement = false;   // U+FFFD, but for one that stands for И's second byte (see below)
    bool BelowCyrillic = true;  // every character below U+0400
};

// 0x98 is the one byte windows-1251 leaves empty; our table and Windows read
// it as U+0098, other editors (VS Code among them) as U+FFFD. The UTF-8 of И
// is D0 98, so where such an editor misread И it shows Р and U+FFFD, which
// nothing else gives: a U+FFFD read as UTF-8 is EF BF BD, whole.
constexpr char32_t LeadOfI = 0x0420;  // Р, windows-1251 D0

Survey SurveyOf(std::string_view text) {
    Survey survey;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = ReadUtf8(text, i, InvalidUtf8::EachByte);
        if (!step.Valid) {
            survey.Valid = false;
            return survey;
        }
        survey.BeyondAscii = true;
        survey.Cyrillic = survey.Cyrillic || (step.Code >= 0x400 && step.Code <= 0x4FF);
        survey.Long = survey.Long || step.Length > 2;
        survey.Replacement = survey.Replacement || (step.Code == ReplacementCharacter && previous != LeadOfI);
        survey.BelowCyrillic = survey.BelowCyrillic && step.Code < 0x400;
        previous = step.Code;
        i += step.Length;
    }
    return survey;
}

// UTF-8 is certain when it holds a Cyrillic letter (as most of the text it
// stands for does) or a character of three or four bytes (a windows-1251
// small letter followed by two or three signs, which text hardly holds).
bool Certain(const Survey& survey) { return survey.Cyrillic || survey.Long; }

// The windows-1251 bytes that an editor showed as this UTF-8 text, when every
// character of it has one.
std::optional<std::string> Cp1251BytesOf(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Step step = ReadUtf8(utf8, i, InvalidUtf8::EachByte);
        const bool emptyByte = step.Code == ReplacementCharacter && previous == LeadOfI;
        previous = step.Code;
        const int byte = emptyByte ? 0x98 : step.Valid ? Cp1251FromUnicode(step.Code) : -1;
        if (byte < 0) return std::nullopt;
        bytes += static_cast<char>(byte);
        i += step.Length;
    }
    return bytes;
}

// Every two-byte UTF-8 character starts with C2..DF, which windows-1251 reads
// as a capital В..Я: a windows-1251 capital followed by a sign (Я«, Т—, В°)
// is valid UTF-8 too; short of certainty, such a run reads both ways.
bool ReadsBothWays(std::string_view utf8, const Survey& survey) {
    return !Certain(survey) && HoldsCyrillicLetter(Cp1251ToUtf8(utf8));
}

}  // namespace

bool HoldsCyrillicLetter(std::string_view utf8) {
    bool found = false;
    ForEachUtf8(utf8, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) {
        found = found || (step.Valid && step.Code >= 0x400 && step.Code <= 0x4FF);
    });
    return found;
}

std::string MisreadAsCp1251(std::string_view utf8) { return Cp1251ToUtf8(utf8); }

std::optional<std::string> UndoMisreadings(std::string_view utf8, int times) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) {
        std::optional<std::string> shown = Cp1251BytesOf(text);
        if (!shown || !SurveyOf(*shown).Valid) return std::nullopt;
        text = std::move(*shown);
    }
    return text;
}

RunReading ReadRun(std::string_view bytes) {
    RunReading reading;
    const Survey stored = SurveyOf(bytes);
    if (!stored.BeyondAscii && stored.Valid) return reading;
    if (!stored.Valid) {
        reading.Shape = RunShape::Cp1251;
        reading.StoredIn = Encoding::Cp1251;
        reading.Text = Cp1251ToUtf8(bytes);
        return reading;
    }
    reading.Shape = ReadsBothWays(bytes, stored) ? RunShape::Ambiguous : RunShape::Utf8;
    // Each step takes the text back to the bytes the editor showed as it;
    // those were the text only if they are UTF-8 again, and certainly so.
    // Signs, Latin letters with marks and Greek ones (« ° ß é Ω) are two bytes
    // of UTF-8 led by C2..CF, which windows-1251 shows as a capital В..П and a
    // sign: their misreading (В«, Гџ, Г©) is Cyrillic text as much as they
    // are text, so a step that ends on them leaves the run reading both ways.
    std::string text;
    Survey survey = stored;
    for (int depth = 0; reading.Shape != RunShape::Ambiguous && depth < MostMisreadings && !survey.Replacement; ++depth) {
        std::optional<std::string> shown = Cp1251BytesOf(depth == 0 ? bytes : std::string_view(text));
        if (!shown) break;
        const Survey next = SurveyOf(*shown);
        if (!next.Valid || !next.BeyondAscii) break;
        if (!Certain(next)) {
            if (next.BelowCyrillic) reading.Shape = RunShape::Ambiguous;
            break;
        }
        text = std::move(*shown);
        survey = next;
        reading.Shape = RunShape::Misread;
        reading.Misreadings = depth + 1;
    }
    // Text still holding U+FFFD after all the undoing lost what it stood for.
    const bool lost = reading.Shape == RunShape::Misread ? text.find(ReplacementUtf8) != std::string::npos
                                                         : bytes.find(ReplacementUtf8) != std::string_view::npos;
    if (survey.Replacement || lost) reading.Shape = RunShape::Replaced;
    if (reading.Shape == RunShape::Ambiguous) reading.Misreadings = 0;
    if (reading.Shape == RunShape::Misread) reading.Text = std::move(text);
    return reading;
}

}  // namespace codepage
