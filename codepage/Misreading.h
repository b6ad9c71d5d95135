// Misreading: what a run of text beyond ASCII is, judged by its bytes alone: windows-1251, UTF-8, UTF-8 that an editor read as windows-1251, or U+FFFD left by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"

namespace codepage {

// The editor accidents these rules undo, as they change a UTF-8 text's bytes:
// - read as windows-1251 and saved as windows-1251: the bytes stay as they
//   are (a line of UTF-8 among windows-1251 lines, a mixed script);
// - read as windows-1251 and saved as UTF-8: each byte becomes the UTF-8 of
//   its windows-1251 character ("Привет" becomes "РџСЂРёРІРµС‚": each letter's
//   lead D0 or D1 is Р or С, and its second byte some letter or sign), which
//   is valid UTF-8 again and may be misread again;
// - a windows-1251 text read as UTF-8 and saved: its bytes that make no
//   character become U+FFFD, and what they held is gone.
enum class RunShape {
    Ascii,      // nothing beyond ASCII: every reading agrees
    Cp1251,     // not valid UTF-8: windows-1251 text
    Utf8,       // valid UTF-8, and no reading of it as a misreading holds
    Misread,    // valid UTF-8 that undoes to UTF-8 text Misreadings times: the first
                // undoing gives UTF-8 beyond reasonable doubt (a word's worth of Cyrillic
                // letters, dashes, an emoji: not a lone Р» that may have been typed so),
                // each further one valid UTF-8 with a Cyrillic letter or a character of
                // three or four bytes; a U+FFFD where 0x98 continues a character stands for it
    Replaced,   // holds U+FFFD at some reading: the text it stood for is lost
    Ambiguous,  // valid UTF-8 too short to tell from windows-1251 typed so (Я« is DF AB,
                // U+07EB), whose undoing is too short to convince (Р» undone is л), or whose
                // undoing is Latin or Greek text (Гџ undone is ß)
};

struct RunReading {
    RunShape Shape = RunShape::Ascii;
    Encoding StoredIn = Encoding::Utf8;  // what the bytes as they stand are
    int Misreadings = 0;
    // The text meant, as UTF-8, where it is not the run's bytes themselves
    // (Cp1251 and Misread); empty for the other shapes, whose bytes read as they stand.
    std::string Text;
};

// The text meant: Text, or the run's bytes where they are it.
inline std::string_view MeantText(const RunReading& reading, std::string_view bytes) {
    return reading.Text.empty() ? bytes : std::string_view(reading.Text);
}

// Judges one run: the bytes of a line's text, a string's or a comment's, as
// they are stored. Never throws.
RunReading ReadRun(std::string_view bytes);

// How strongly a run says it was misread once, counted so that it adds up
// over runs: an editor misreads a whole file, and runs too short to convince
// alone (a lone letter's "Р°" or "СЏ") may convince together. 0 where the
// undoing is Latin or Greek letters or signs (Гџ, В«), which say nothing
// either way; nothing where the run is not valid UTF-8 whose windows-1251
// bytes are UTF-8 again.
std::optional<int> MisreadEvidence(std::string_view bytes);
// Whether evidence so counted convinces, as one run's alone makes it Misread.
bool ConvincesAsMisread(int evidence);

// The runs of one script together. Where every run beyond ASCII reads as
// misread once (Misread once, or Ambiguous with an undoing that is not Latin,
// Greek or signs) and their evidence adds up to convince, the runs too short
// alone are misread once too; any other run (UTF-8 or windows-1251 as it
// stands, lost text, a run that does not undo) says the script was not
// misread as a whole.
class MisreadTally {
public:
    // Each run of the script, in any order, with its reading.
    void Add(std::string_view bytes, const RunReading& reading);
    bool Convinces() const { return whole_ && ConvincesAsMisread(evidence_); }
    // The run's reading as its script's runs together say.
    RunReading Read(std::string_view bytes, const RunReading& reading) const;

private:
    int evidence_ = 0;
    bool whole_ = true;
};

// The bytes an editor showed as this UTF-8 text, taken back times times, as
// UTF-8 text: for a run that reads both ways, whose neighbours say how often
// it was misread. Nothing when a step has no windows-1251 bytes or they are
// not valid UTF-8.
std::optional<std::string> UndoMisreadings(std::string_view utf8, int times);

// One accident done on purpose: UTF-8 bytes read as windows-1251 and saved as UTF-8.
std::string MisreadAsCp1251(std::string_view utf8);

// Whether text holds a letter of the Cyrillic block (U+0400..U+04FF).
bool HoldsCyrillicLetter(std::string_view utf8);

}  // namespace codepage
