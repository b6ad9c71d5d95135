// RepairStream: the repair of a script's encodings over its pieces, a line at a time.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "codepage/Encoding.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptRun.h"

namespace luasource {

// Repairs as RepairEncoding does, holding the current line beyond a constant
// state: the runs of a line are judged together, and what the line becomes
// goes to the sink when the line ends (with write; the findings alone
// without it).
//
// Some of the judgement is the whole script's: the encoding most runs are in
// (the output's, without to; a column's unit; how a run that reads both ways
// reads), whether the script holds both encodings (a run in the other one is
// then a mixed-encoding finding) and whether an editor is known to have
// harmed it. Survey gathers those from all of the script's pieces, before the
// first Feed. Fed without a survey, a stream judges each line by the lines
// before it, and writes in to or else UTF-8.
class RepairStream {
public:
    RepairStream(RepairScope scope, std::optional<codepage::Encoding> to, bool write, RunSink& sink);
    ~RepairStream();
    RepairStream(const RepairStream&) = delete;
    RepairStream& operator=(const RepairStream&) = delete;

    void Survey(std::string_view piece);
    void Feed(std::string_view piece);
    void Finish();

    // Settled once the survey is over: with the first Feed or Finish.
    codepage::Encoding WrittenIn() const;

    // A whole text in one call, in place of Survey, Feed and Finish, and lexed once.
    void Whole(std::string_view text);

private:
    class Lines;
    class Surveyor;
    class Repairing;
    struct KeptLine;
    std::vector<KeptLine> EndSurvey();

    RepairScope scope_;
    std::optional<codepage::Encoding> to_;
    bool write_;
    RunSink& sink_;
    std::unique_ptr<Surveyor> survey_;
    std::unique_ptr<Repairing> repair_;
};

}  // namespace luasource
