#include "luasource/ScriptRun.h"

#include <string>
#include <utility>

#include "codepage/TextFault.h"
#include "luasource/ScriptFindings.h"
#include "luasource/ScriptRewriter.h"

namespace luasource {

// Encode and Decode stream through the rewriter, Check through the check;
// for now the repair gathers the script whole and works on it once it is in.
class ScriptRunMode {
public:
    ScriptRunMode(const RunSettings& settings, RunSink& sink) : settings_(settings), sink_(sink) {
        if (settings_.Repair) return;
        if (settings_.Script.Mode == ScriptMode::Check)
            check_.emplace(settings_.Script, [this](Finding finding) { sink_.Found(std::move(finding)); });
        else
            rewriter_.emplace(settings_.Script);
    }

    void Feed(std::string_view piece) {
        if (check_) return check_->Feed(piece);
        if (rewriter_) return Rewritten([&] { return rewriter_->Feed(piece); });
        text_.append(piece);
    }

    void Finish() {
        if (check_) return check_->Finish();
        if (rewriter_) return Rewritten([&] { return rewriter_->Finish(); });
        Repair();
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

    // The rewriter's output and findings, those before a fault included.
    template <class Step>
    void Rewritten(const Step& step) {
        try {
            const std::string_view written = step();
            if (!written.empty()) sink_.Write(written);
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
    std::string text_;  // the repair's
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
