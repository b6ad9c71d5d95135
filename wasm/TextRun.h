// TextRun: the text filter over one input, its encoding given or judged, as the host feeds it.
#pragma once

#include <optional>
#include <string>

#include "codepage/EncodingGuess.h"
#include "filter/EncodingChoice.h"
#include "filter/Filter.h"
#include "filter/GuessingStream.h"
#include "wasm/HostRun.h"

namespace wasm {

struct TextSettings {
    filter::FilterOptions Filter;  // Strings and Decode; From and To come from below
    std::optional<codepage::Encoding> From;
    std::optional<codepage::Encoding> To;
    // A file, which the host can read twice: without From it is judged whole
    // first. A stream is judged by its first character beyond ASCII.
    bool CanReadTwice = false;
    bool Verbose = false;  // tell which encoding a judged input was read as
    std::string Name;      // what messages call the input
};

class TextRun : public HostRun {
public:
    explicit TextRun(TextSettings settings);

    bool SurveysFirst() const override { return choice_.How == filter::EncodingChoice::Way::WholeText && !filter_; }
    bool Survey(std::string_view piece) override;
    void Feed(std::string_view piece) override;
    void Finish() override;
    std::string_view Written() const override { return written_; }

private:
    void Start();
    const filter::EncodingChoice& Choice() const { return guessing_ ? guessing_->Choice() : choice_; }
    template <typename Step>
    void Guarded(bool ended, const Step& step);
    void Tell(bool ended);

    TextSettings settings_;
    filter::EncodingChoice choice_;
    codepage::WholeTextGuess guess_;
    std::optional<filter::Filter> filter_;
    std::optional<filter::GuessingStream<filter::Filter>> guessing_;
    std::string_view written_;  // the filter's output of the last call, valid until the next
    bool told_;
    bool spent_ = false;
};

}  // namespace wasm
