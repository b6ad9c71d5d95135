/*
 * Filters one text whose encoding is given, judged from a survey of the whole, or judged while it
 * streams. Survey pieces must come before the first Feed or Finish, because either one builds the
 * filter and so ends the survey. Both go through Guarded, which turns a text fault into a message
 * and ignores later calls.
 */
#include "wasm/TextRun.h"

#include <utility>

#include "codepage/TextFault.h"

namespace wasm {

using filter::EncodingChoice;

TextRun::TextRun(TextSettings settings) : settings_(std::move(settings)) {
    choice_.How = settings_.From          ? EncodingChoice::Way::Given
                  : settings_.CanReadTwice ? EncodingChoice::Way::WholeText
                                           : EncodingChoice::Way::FirstCharacter;
    choice_.From = settings_.From.value_or(codepage::Encoding::Utf8);
    choice_.To = settings_.To.value_or(choice_.From);
    // Starts as told where there is nothing to say.
    told_ = !settings_.Verbose || choice_.How == EncodingChoice::Way::Given;
}

bool TextRun::Survey(std::string_view piece) { return SurveysFirst() && guess_.Feed(piece); }

// The converter, once what it reads and writes is known: for a file judged
// whole, when the survey is over.
void TextRun::Start() {
    if (filter_) return;
    if (choice_.How == EncodingChoice::Way::WholeText) {
        choice_.From = guess_.Finish();
        // Worked out again because From was only provisionally UTF-8 until the survey ended.
        choice_.To = settings_.To.value_or(choice_.From);
        choice_.BeyondAscii = guess_.BeyondAscii();
    }
    filter::FilterOptions options = settings_.Filter;
    options.Encodings.From = choice_.From;
    options.Encodings.To = choice_.To;
    options.Guessing = choice_.How == EncodingChoice::Way::FirstCharacter;
    filter_.emplace(options);
    if (options.Guessing) guessing_.emplace(*filter_, settings_.To);
}

// What --verbose says, as soon as the encoding is known: a stream's once
// its first character beyond ASCII has come, or at its end.
void TextRun::Tell(bool ended) {
    const EncodingChoice& choice = Choice();
    if (told_ || !(ended || choice.BeyondAscii || choice.How == EncodingChoice::Way::WholeText)) return;
    Notes += settings_.Name + ": " + filter::ReadingMessage(choice) + "\n";
    told_ = true;
}

template <typename Step>
void TextRun::Guarded(bool ended, const Step& step) {
    // Cleared first, so a spent or failing call does not hand out the previous output again.
    written_ = {};
    if (spent_) return;
    try {
        Start();
        Tell(false);
        const std::string_view written = step();
        // Tried again because this very piece may have settled the encoding, and at the end it is
        // told regardless.
        Tell(ended);
        written_ = written;
    } catch (const codepage::TextFault& e) {
        spent_ = true;
        Fault = settings_.Name + ":" + std::to_string(e.Where.Line) + ":" + std::to_string(e.Where.Column) + ": " +
                e.Reason + filter::EncodingNote(Choice(), e);
    }
}

void TextRun::Feed(std::string_view piece) {
    Guarded(false, [&] { return guessing_ ? guessing_->Feed(piece) : filter_->Feed(piece); });
}

void TextRun::Finish() {
    Guarded(true, [&] { return guessing_ ? guessing_->Finish() : filter_->Finish(); });
}

}  // namespace wasm
