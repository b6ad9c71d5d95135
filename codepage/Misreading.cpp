#include "codepage/Misreading.h"

#include <optional>

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"

namespace codepage {

namespace {

// Four misreadings make a letter sixteen bytes long and no editor leaves it
// that way unnoticed; the bound only keeps a hostile input from looping long.
constexpr int MostMisreadings = 8;

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes) {
    bool valid = true;
    ForEachUtf8(bytes, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) { valid = valid && step.Valid; });
    return valid;
}

bool HoldsReplacement(std::string_view utf8) { return utf8.find(ReplacementUtf8) != std::string_view::npos; }

// The windows-1251 bytes that an editor showed as this UTF-8 text, when every
// character of it has one.
std::optional<std::string> Cp1251BytesOf(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    bool all = true;
    ForEachUtf8(utf8, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) {
        const int byte = step.Valid ? Cp1251FromUnicode(step.Code) : -1;
        all = all && byte >= 0;
        if (all) bytes += static_cast<char>(byte);
    });
    if (!all) return std::nullopt;
    return bytes;
}

bool HoldsLongCharacter(std::string_view utf8) {
    for (char c : utf8)
        if (Utf8SequenceLength(static_cast<unsigned char>(c)) > 2) return true;
    return false;
}

// Every two-byte UTF-8 character starts with C2..DF, which windows-1251 reads
// as a capital В..Я: a windows-1251 capital followed by a sign (Я«, Т—, В°)
// is valid UTF-8 too. UTF-8 is certain when it holds a Cyrillic letter (as
// most of the text it stands for does) or a character of three or four
// bytes (a windows-1251 small letter followed by two or three signs); short
// of either, the run reads both ways.
bool CertainlyUtf8(std::string_view utf8) { return HoldsCyrillicLetter(utf8) || HoldsLongCharacter(utf8); }

// Signs, Latin letters with marks and Greek ones (« ° ß é Ω) are two bytes
// of UTF-8 led by C2..CF, which windows-1251 shows as a capital В..П and a
// sign: their misreading (В«, Гџ, Г©) is Cyrillic text as much as they are text.
bool LatinOrGreek(std::string_view utf8) {
    bool all = true;
    ForEachUtf8(utf8, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) {
        all = all && step.Valid && step.Code <= 0x3FF;
    });
    return all;
}

bool ReadsBothWays(std::string_view utf8) { return !CertainlyUtf8(utf8) && HoldsCyrillicLetter(Cp1251ToUtf8(utf8)); }

}  // namespace

bool HoldsCyrillicLetter(std::string_view utf8) {
    bool found = false;
    ForEachUtf8(utf8, InvalidUtf8::EachByte, [&](Utf8Step step, std::string_view) {
        found = found || (step.Valid && step.Code >= 0x400 && step.Code <= 0x4FF);
    });
    return found;
}

std::string MisreadAsCp1251(std::string_view utf8) { return Cp1251ToUtf8(utf8); }

RunReading ReadRun(std::string_view bytes) {
    RunReading reading;
    reading.Text = std::string(bytes);
    if (IsAscii(bytes)) return reading;
    if (!IsValidUtf8(bytes)) {
        reading.Shape = RunShape::Cp1251;
        reading.StoredIn = Encoding::Cp1251;
        reading.Text = Cp1251ToUtf8(bytes);
        return reading;
    }
    if (ReadsBothWays(bytes)) {
        reading.Shape = RunShape::Ambiguous;
        return reading;
    }
    reading.Shape = RunShape::Utf8;
    // Each step takes the text back to the bytes the editor showed as it;
    // those were the text only if they are UTF-8 again, and certainly so.
    std::string text(bytes);
    for (int depth = 0; depth < MostMisreadings && !HoldsReplacement(text); ++depth) {
        const std::optional<std::string> shown = Cp1251BytesOf(text);
        if (!shown || IsAscii(*shown) || !IsValidUtf8(*shown)) break;
        if (!CertainlyUtf8(*shown)) {
            if (LatinOrGreek(*shown)) reading.Shape = RunShape::Ambiguous;
            break;
        }
        text = *shown;
        reading.Shape = RunShape::Misread;
        reading.Misreadings = depth + 1;
    }
    if (HoldsReplacement(text)) {
        reading.Shape = RunShape::Replaced;
        return reading;
    }
    if (reading.Shape == RunShape::Ambiguous) {
        reading.Misreadings = 0;
        return reading;
    }
    if (reading.Shape == RunShape::Misread) reading.Text = text;
    return reading;
}

}  // namespace codepage
