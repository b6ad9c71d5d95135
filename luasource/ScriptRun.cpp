#include "luasource/ScriptRun.h"

#include <string>
#include <utility>

#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"
#include "luasource/internal/RepairStream.h"

namespace luasource {

// For now the rewrite and the check gather the script whole and work on it
// once it is in; the repair goes a line at a time (RepairStream).
class ScriptRunMode {
public:
    ScriptRunMode(const RunSettings& settings, RunSink& sink) : settings_(settings), sink_(sink) {
        if (settings.Repair)
            repair_ = std::make_unique<RepairStream>(settings.Scope, settings.RepairTo,
                                                     settings.Script.Mode != ScriptMode::Check, sink);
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
        text_.append(piece);
    }

    void Finish() {
        if (repair_) return repair_->Finish();
        if (settings_.Script.Mode == ScriptMode::Check) {
            for (Finding& finding : CheckScript(text_, settings_.Script)) sink_.Found(std::move(finding));
            return;
        }
        ScriptRewriter rewriter(settings_.Script);
        const std::string_view written = rewriter.Rewrite(text_);
        if (!written.empty()) sink_.Write(written);
        for (Finding& finding : rewriter.TakeFindings()) sink_.Found(std::move(finding));
    }

    void ReadAs(codepage::Encoding from, codepage::Encoding to) {
        settings_.Script.Encodings.From = from;
        settings_.Script.Encodings.To = to;
    }

    codepage::Encoding WrittenIn() const {
        return repair_ ? repair_->WrittenIn() : settings_.Script.Encodings.To;
    }

private:
    RunSettings settings_;
    RunSink& sink_;
    std::string text_;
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
