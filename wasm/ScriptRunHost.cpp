#include "wasm/ScriptRunHost.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "codepage/TextFault.h"

namespace wasm {

namespace {

nlohmann::json PlaceOf(const luasource::SourcePlace& place) {
    return {{"line", place.Line}, {"column", place.Column}, {"offset", place.Offset}};
}

}  // namespace

ScriptRunHost::ScriptRunHost(const luasource::RunSettings& settings, std::string name)
    : name_(std::move(name)), run_(settings, *this) {}

// What the host needs to report a finding anywhere: the words and the code
// every report uses, the place, and the fix where there is one.
void ScriptRunHost::Found(luasource::Finding finding) {
    nlohmann::json json = {
        {"code", luasource::CodeOf(finding.Kind)},
        {"severity", finding.Level == luasource::Severity::Error ? "error" : "warning"},
        {"message", finding.Message},
        {"start", PlaceOf(finding.Where)},
        {"end", PlaceOf(finding.End)},
        {"length", finding.Length},
    };
    if (finding.Fix)
        json["fix"] = {{"start", PlaceOf(finding.Fix->Begin)}, {"end", PlaceOf(finding.Fix->End)}, {"text", finding.Fix->Text}};
    // Messages are UTF-8; a fix's text is in the script's own encoding, so bytes that are no UTF-8 become U+FFFD here.
    Findings += json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Findings += '\n';
}

template <typename Step>
void ScriptRunHost::Guarded(const Step& step) {
    if (spent_) return;
    try {
        step();
    } catch (const codepage::TextFault& e) {
        spent_ = true;
        Fault = name_ + ":" + std::to_string(e.Where.Line) + ":" + std::to_string(e.Where.Column) + ": " + e.Reason;
    }
}

bool ScriptRunHost::Survey(std::string_view piece) {
    if (SurveysFirst()) run_.Survey(piece);
    return SurveysFirst();
}

void ScriptRunHost::Feed(std::string_view piece) {
    fed_ = true;
    Guarded([&] { run_.Feed(piece); });
}

void ScriptRunHost::Finish() {
    fed_ = true;
    Guarded([&] { run_.Finish(); });
}

}  // namespace wasm
