#include "luasource/ScriptRun.h"

#include <string>
#include <utility>

#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"

namespace luasource {

// For now every mode gathers the script whole and works on it once it is in.
class ScriptRunMode {
public:
    ScriptRunMode(const RunSettings& settings, RunSink& sink) : settings_(settings), sink_(sink) {}

    void Feed(std::string_view piece) { text_.append(piece); }

    void Finish() {
        if (settings_.Repair) return Repair();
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

    codepage::Encoding WrittenIn() const { return writtenIn_.value_or(settings_.Script.Encodings.To); }

private:
    void Repair() {
        if (settings_.Script.Mode == ScriptMode::Check) {
            for (Finding& finding : RepairFindings(text_, settings_.Scope, settings_.RepairTo))
                sink_.Found(std::move(finding));
            return;
        }
        RepairedText repaired = RepairEncoding(text_, settings_.Scope, settings_.RepairTo);
        writtenIn_ = repaired.To;
        if (!repaired.Text.empty()) sink_.Write(repaired.Text);
        for (Finding& finding : repaired.Findings) sink_.Found(std::move(finding));
    }

    RunSettings settings_;
    RunSink& sink_;
    std::string text_;
    std::optional<codepage::Encoding> writtenIn_;
};

ScriptRun::ScriptRun(const RunSettings& settings, RunSink& sink)
    : mode_(std::make_unique<ScriptRunMode>(settings, sink)) {}
ScriptRun::~ScriptRun() = default;

bool ScriptRun::SurveysFirst() const { return false; }
void ScriptRun::Survey(std::string_view) {}
void ScriptRun::Feed(std::string_view piece) { mode_->Feed(piece); }
void ScriptRun::Finish() { mode_->Finish(); }
void ScriptRun::ReadAs(codepage::Encoding from, codepage::Encoding to) { mode_->ReadAs(from, to); }
codepage::Encoding ScriptRun::WrittenIn() const { return mode_->WrittenIn(); }

}  // namespace luasource
