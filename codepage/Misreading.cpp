#include "codepage/Misreading.h"

#include <optional>

#include "codepage/Cp1251.h"
#include "codepage/internal/Utf8Evidence.h"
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
    bool BelowCyrillic = true;  // every character below U+0400
    int Evidence = 0;           // that the text is UTF-8 (see Utf8Evidence), in the same walk
};

Survey SurveyOf(std::string_view text) {
    Survey survey;
    bool noText = false;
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
        survey.BelowCyrillic = survey.BelowCyrillic && step.Code < 0x400;
        const int weight = detail::Utf8Weight(step, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
        noText = noText || weight == detail::NoText;
        survey.Evidence += weight;
        i += step.Length;
    }
    if (noText) survey.Evidence = 0;
    return survey;
}

// Undone once, a text that is misread is UTF-8 again; undone further, each
// level needs only be UTF-8 of a Cyrillic letter or a character of three or
// four bytes (a windows-1251 small letter followed by two or three signs,
// which text hardly holds), since the first undoing showed the accident.
bool Certain(const Survey& survey) { return survey.Cyrillic || survey.Long; }

// 0x98 is the one byte windows-1251 leaves empty; our table and Windows read
// it as U+0098, other editors (VS Code among them) as U+FFFD. A U+FFFD read
// as windows-1251 is EF BF BD whole, so where one stands just where the bytes
// taken back want a continuation byte that 0x98 may be, nothing but 0x98
// gave it: Р and U+FFFD is И (D0 98), С and U+FFFD is ј (D1 98), вЂ and
// U+FFFD is ‘ (E2 80 98), at whatever level of a misreading.
constexpr unsigned char EmptyByte = 0x98;

// How many continuation bytes the UTF-8 taken back so far still wants, and
// which values the next may take (E0 wants A0 or more, ED at most 9F, F0 90
// or more, F4 at most 8F).
class Wanted {
public:
    bool Takes(unsigned char byte) const { return left_ > 0 && byte >= low_ && byte <= high_; }

    void Add(unsigned char byte) {
        const bool continues = Takes(byte);
        low_ = 0x80;
        high_ = 0xBF;
        if (continues) {
            --left_;
            return;
        }
        left_ = byte >= 0xC2 && byte <= 0xDF ? 1 : byte >= 0xE0 && byte <= 0xEF ? 2 : byte >= 0xF0 && byte <= 0xF4 ? 3 : 0;
        if (byte == 0xE0) low_ = 0xA0;
        if (byte == 0xED) high_ = 0x9F;
        if (byte == 0xF0) low_ = 0x90;
        if (byte == 0xF4) high_ = 0x8F;
    }

private:
    int left_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

// The windows-1251 bytes that an editor showed as a UTF-8 text, and how many
// U+FFFD stood for 0x98 among them.
struct Shown {
    std::string Bytes;
    int EmptyBytes = 0;
};

// Nothing when a character has no windows-1251 byte, or a U+FFFD stands
// where 0x98 would not continue a character: what it stood for is lost.
std::optional<Shown> ShownBytesOf(std::string_view utf8) {
    Shown shown;
    shown.Bytes.reserve(utf8.size());
    Wanted wanted;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Step step = ReadUtf8(utf8, i, InvalidUtf8::EachByte);
        int byte = step.Valid ? Cp1251FromUnicode(step.Code) : -1;
        if (step.Valid && step.Code == ReplacementCharacter) {
            if (!wanted.Takes(EmptyByte)) return std::nullopt;
            byte = EmptyByte;
            ++shown.EmptyBytes;
        }
        if (byte < 0) return std::nullopt;
        wanted.Add(static_cast<unsigned char>(byte));
        shown.Bytes += static_cast<char>(byte);
        i += step.Length;
    }
    return shown;
}

// A U+FFFD just where 0x98 completes a character is the mark of an editor
// that misread the text, not of one that typed it: two digits of evidence.
constexpr int EmptyByteEvidence = 20;

// How strongly the bytes an editor showed as a run, surveyed, say they are
// the UTF-8 it misread: beyond reasonable doubt at ConvincingUtf8, which a
// lone Р» or Г© falls short of, as it may as well have been typed so.
int EvidenceOf(const Shown& shown, const Survey& survey) { return survey.Evidence + EmptyByteEvidence * shown.EmptyBytes; }

}  // namespace

bool HoldsCyrillicLetter(std::string_view utf8) {
    bool found = false;
    ForEachUtf8(utf8, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) {
        found = found || (step.Valid && step.Code >= 0x400 && step.Code <= 0x4FF);
    });
    return found;
}

std::string MisreadAsCp1251(std::string_view utf8) { return Cp1251ToUtf8(utf8); }

std::optional<int> MisreadEvidence(std::string_view bytes) {
    if (!SurveyOf(bytes).Valid) return std::nullopt;
    const std::optional<Shown> shown = ShownBytesOf(bytes);
    if (!shown) return std::nullopt;
    const Survey undone = SurveyOf(shown->Bytes);
    if (!undone.Valid || !undone.BeyondAscii) return std::nullopt;
    return undone.BelowCyrillic ? 0 : EvidenceOf(*shown, undone);
}

bool ConvincesAsMisread(int evidence) { return evidence >= detail::ConvincingUtf8; }

void MisreadTally::Add(std::string_view bytes, const RunReading& reading) {
    if (reading.Shape == RunShape::Ascii || !whole_) return;
    const bool once = reading.Shape == RunShape::Misread && reading.Misreadings == 1;
    const std::optional<int> own = once || reading.Shape == RunShape::Ambiguous ? MisreadEvidence(bytes) : std::nullopt;
    whole_ = own.has_value();
    evidence_ += own.value_or(0);
}

RunReading MisreadTally::Read(std::string_view bytes, const RunReading& reading) const {
    if (reading.Shape != RunShape::Ambiguous || !Convinces()) return reading;
    // Those that read both ways for another reason stay so: Гџ, which is ß
    // misread or a letter and a sign, and a run convincing alone that read
    // both ways a level further down.
    const std::optional<int> own = MisreadEvidence(bytes);
    if (!own || *own == 0 || ConvincesAsMisread(*own)) return reading;
    std::optional<std::string> text = UndoMisreadings(bytes, 1);
    if (!text) return reading;
    return {RunShape::Misread, Encoding::Utf8, 1, std::move(*text)};
}

std::optional<std::string> UndoMisreadings(std::string_view utf8, int times) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) {
        std::optional<Shown> shown = ShownBytesOf(text);
        if (!shown || !SurveyOf(shown->Bytes).Valid) return std::nullopt;
        text = std::move(shown->Bytes);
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
    // Every two-byte UTF-8 character starts with C2..DF, which windows-1251
    // reads as a capital В..Я: a capital followed by a sign (Я«, Т—, В°) is
    // valid UTF-8 too, and short of strong evidence such a run reads both ways.
    reading.Shape = stored.Evidence >= detail::ConvincingUtf8 ? RunShape::Utf8 : RunShape::Ambiguous;
    // Each step takes the text back to the bytes the editor showed as it;
    // those were the text only if they are UTF-8 again, and certainly so.
    // Signs, Latin letters with marks and Greek ones (« ° ß é Ω) are two bytes
    // of UTF-8 led by C2..CF, which windows-1251 shows as a capital В..П and a
    // sign: their misreading (В«, Гџ, Г©) is Cyrillic text as much as they
    // are text, so a step that ends on them leaves the run reading both ways;
    // so does a first step too weak to convince.
    std::string text(bytes);
    for (int depth = 0; depth < MostMisreadings; ++depth) {
        std::optional<Shown> shown = ShownBytesOf(text);
        if (!shown) break;
        const Survey next = SurveyOf(shown->Bytes);
        if (!next.Valid || !next.BeyondAscii) break;
        const bool convincing = depth == 0 ? EvidenceOf(*shown, next) >= detail::ConvincingUtf8 : Certain(next);
        if (next.BelowCyrillic || !convincing) {
            if (next.BelowCyrillic || (depth == 0 && Certain(next))) reading.Shape = RunShape::Ambiguous;
            break;
        }
        text = std::move(shown->Bytes);
        reading.Shape = RunShape::Misread;
        reading.Misreadings = depth + 1;
    }
    // Text still holding U+FFFD after all the undoing lost what it stood for.
    if (text.find(ReplacementUtf8) != std::string::npos) reading.Shape = RunShape::Replaced;
    if (reading.Shape == RunShape::Ambiguous) reading.Misreadings = 0;
    if (reading.Shape == RunShape::Misread) reading.Text = std::move(text);
    return reading;
}

}  // namespace codepage
