#include "luasource/ScriptRun.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "codepage/TextFault.h"
#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/internal/RepairStream.h"

namespace luasource {

// Encode and Decode stream through the rewriter, Check through the check,
// the repair a line at a time (RepairStream).
class ScriptRunMode {
public:
    ScriptRunMode(const RunSettings& settings, RunSink& sink) : settings_(settings), sink_(sink) {
        if (settings_.Repair)
            repair_ = std::make_unique<RepairStream>(settings_.Scope, settings_.RepairTo,
                                                     settings_.Script.Mode != ScriptMode::Check, sink_);
        else if (settings_.Script.Mode == ScriptMode::Check)
            check_.emplace(settings_.Script, [this](Finding finding) { sink_.Found(std::move(finding)); });
        else
            rewriter_.emplace(settings_.Script);
    }

    // The repair's whole-script judgement (see RepairStream) needs the whole
    // script first, with --to as without it: whether it holds both encodings
    // decides what is a finding, and whether an editor harmed it how a run
    // that reads both ways is written.
    bool SurveysFirst() const { return repair_ != nullptr; }
    void Survey(std::string_view piece) {
        if (repair_) repair_->Survey(piece);
    }

    void Feed(std::string_view piece) {
        if (repair_) return repair_->Feed(piece);
        if (check_) return check_->Feed(piece);
        Rewritten([&] { return rewriter_->Feed(piece); });
    }

    void Finish() {
        if (repair_) return repair_->Finish();
        if (check_) return check_->Finish();
        Rewritten([&] { return rewriter_->Finish(); });
    }

    // Output that waits for its line's end went out in the encoding it was
    // written in, as a host judging by the first character would have seen.
    void ReadAs(codepage::Encoding from, codepage::Encoding to) {
        if (rewriter_ && rewriter_->HoldsBeyondAscii()) to = settings_.Script.Encodings.To;
        settings_.Script.Encodings.From = from;
        settings_.Script.Encodings.To = to;
        if (check_) check_->ReadAs(from, to);
        if (rewriter_) rewriter_->ReadAs(from, to);
    }

    codepage::Encoding WrittenIn() const { return repair_ ? repair_->WrittenIn() : settings_.Script.Encodings.To; }

private:
    // The rewriter's output and findings, those before a fault included.
    template <class Step>
    void Rewritten(const Step& step) {
        try {
            const std::string_view written = step();
            if (!written.empty()) sink_.WriteLasting(written);
        } catch (const codepage::TextFault&) {
            Tell();
            throw;
        }
        Tell();
    }
    void Tell() {
        for (Finding& finding : rewriter_->TakeFindings()) sink_.Found(std::move(finding));
    }

    RunSettings settings_;
    RunSink& sink_;
    std::optional<ScriptCheck> check_;
    std::optional<ScriptRewriter> rewriter_;
    std::unique_ptr<RepairStream> repair_;
};

ScriptRun::ScriptRun(const RunSettings& settings, RunSink& sink)
    : mode_(std::make_unique<ScriptRunMode>(settings, sink)) {}
ScriptRun::~ScriptRun() = default;

bool ScriptRun::SurveysFirst() const { return mode_->SurveysFirst(); }
void ScriptRun::Survey(std::string_view piece) { mode_->Survey(piece); }
void ScriptRun::Feed(std::string_view piece) { mode_->Feed(piece); }
void ScriptRun::Finish() { mode_->Finish(); }
void ScriptRun::ReadAs(codepage::Encoding from, codepage::Encoding to) { mode_->ReadAs(from, to); }
codepage::Encoding ScriptRun::WrittenIn() const { return mode_->WrittenIn(); }

}  // namespace luasource
