// Streamed: an input fed piece by piece through a converter, its output written as it comes, its fault told with its place.
#pragma once

#include <optional>
#include <string_view>

#include "cli/Complaint.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "codepage/TextFault.h"
#include "filter/EncodingChoice.h"
#include "filter/GuessingStream.h"

namespace cli {

// The reading of an input: where from, in which encoding (as the stream
// goes, for one judged by its first character beyond ASCII), and whether the
// encoding is to be told once it is known.
struct Reading {
    Input& Source;
    const filter::EncodingChoice& Choice;
    bool Verbose;
};

// Streams one input through a fresh converter (a Filter, or a script's run),
// so that each input's lines and columns count from its own start. After
// each piece, and before an error is told, heard() is given the chance to
// pass on what the converter found. Returns false after complaining of a
// failure.
template <typename Converter, typename Heard>
bool Stream(const Reading& reading, Converter& converter, Output& output, Heard heard) {
    Input& input = reading.Source;
    // An empty piece may have no bytes behind it at all, which a write and memcmp must not see.
    const auto write = [&output](std::string_view piece) {
        if (!piece.empty()) output.Write(piece);
    };
    using Way = filter::EncodingChoice::Way;
    bool told = !reading.Verbose || reading.Choice.How == Way::Given;
    const auto tell = [&](bool ended) {
        if (told || !(ended || reading.Choice.BeyondAscii || reading.Choice.How == Way::WholeText)) return;
        Tell(input.Name() + ": " + filter::ReadingMessage(reading.Choice));
        told = true;
    };
    try {
        tell(false);
        for (;;) {
            const std::string_view piece = input.Read();
            if (!piece.empty()) {
                const std::string_view written = converter.Feed(piece);
                tell(false);
                write(written);
                heard();
            }
            if (input.AtEnd()) {
                if (input.Failed()) {
                    input.ComplainOfFailure();
                    return false;
                }
                const std::string_view written = converter.Finish();
                tell(true);
                write(written);
                heard();
                return true;
            }
        }
    } catch (const codepage::TextFault& e) {
        heard();
        Complain(Located(input.Name(), e.Where) + e.Reason + filter::EncodingNote(reading.Choice, e));
        return false;
    }
}

// Streams the input through the converter as the choice says: through a
// GuessingStream where it is judged as it comes.
template <typename Converter, typename Heard>
bool StreamAsChosen(Input& input, const filter::EncodingChoice& choice, Converter& converter,
                    std::optional<codepage::Encoding> to, bool verbose, Output& output, Heard heard) {
    if (choice.How != filter::EncodingChoice::Way::FirstCharacter)
        return Stream({input, choice, verbose}, converter, output, heard);
    filter::GuessingStream<Converter> guessing(converter, to);
    return Stream({input, guessing.Choice(), verbose}, guessing, output, heard);
}

}  // namespace cli
