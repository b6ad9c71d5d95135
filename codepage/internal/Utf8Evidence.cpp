#include "codepage/internal/Utf8Evidence.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"

namespace codepage::detail {

namespace {

// 0x98 is empty in windows-1251 and read as U+0098 by our table: the one C1
// control a misreading of real text gives.
constexpr char32_t EmptyByte = 0x98;

constexpr bool IsC1Control(char32_t code) { return code >= 0x80 && code <= 0x9F && code != EmptyByte; }

}  // namespace

// A character that misread text is made of weighs -10 log10 of the chance
// that characters of windows-1251 typed at random (127 beyond ASCII, 64 of
// them signs and letters whose bytes are continuation bytes) spell it: a
// Cyrillic letter of windows-1251 wants Р or С and one of about 92
// continuation bytes (Ґ and ґ, led by Т, are left to their words), a
// dash or a quote в and two of 64, an emoji р, џ and two of 64. Characters
// that text holds less often weigh less, and those it hardly holds (Ą, an
// NKo letter, a syllable of Canadian syllabics) nothing: what random typing
// spells is mostly those, and they say no more for a misreading than for chance.
int Utf8Weight(const Utf8Step& step, unsigned char lead, unsigned char second) {
    const char32_t code = step.Code;
    if (IsC1Control(code)) return NoText;
    switch (step.Length) {
        case 2:
            if (code >= 0x410 && code <= 0x44F) return 22;  // А..я, the most of any text misread
            if (code >= 0x400 && code <= 0x4FF) return code <= 0x45F && Cp1251FromUnicode(code) >= 0 ? 22 : 0;
            return (code >= 0xA0 && code <= 0xFF) || (code >= 0x370 && code <= 0x3FF) ? 5 : 0;  // Latin-1, Greek
        case 3:
            if (code == ReplacementCharacter) return 60;  // п ї Ѕ, three given characters
            if (lead == 0xE2) return 27;                   // punctuation and symbols, U+2000..U+2FFF
            return (code >= 0x3000 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7A3) ? 10 : 0;  // CJK, Hangul
        default: return lead == 0xF0 && second == 0x9F ? 48 : 10;  // emoji, or CJK and the rest of the planes
    }
}

int Utf8Evidence(std::string_view bytes) {
    int evidence = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = ReadUtf8(bytes, i, InvalidUtf8::EachByte);
        const int weight = step.Valid ? Utf8Weight(step, lead, static_cast<unsigned char>(bytes[i + 1])) : NoText;
        if (weight == NoText) return 0;
        evidence += weight;
        i += step.Length;
    }
    return evidence;
}

}  // namespace codepage::detail
