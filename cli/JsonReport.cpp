// The report as one JSON array for the whole run, a finding an element, for
// scripts and tools of the user's own.
#include <nlohmann/json.hpp>

#include "cli/FindingReport.h"
#include "cli/ReportedText.h"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

// Lines and columns from 1, as the text report counts them; the byte offset
// from 0 only where the finding's bytes are known.
json Position(const luasource::SourcePlace& place, bool withOffset) {
    json position = {{"line", place.Line}, {"column", place.Column}};
    if (withOffset) position["offset"] = place.Offset;
    return position;
}

json Range(const luasource::SourcePlace& begin, const luasource::SourcePlace& end) {
    return {{"start", Position(begin, true)}, {"end", Position(end, true)}};
}

json Element(const ScriptFinding& finding) {
    const luasource::Finding& found = finding.Found;
    json element = {{"file", NameAsUtf8(finding.File)}};
    element["range"] = HasEnd(found) ? Range(found.Where, found.End) : json{{"start", Position(found.Where, false)}};
    element["severity"] = SeverityName(found.Level);
    element["code"] = luasource::CodeOf(found.Kind);
    element["message"] = MessageAsUtf8(found.Message);
    if (found.Fix) {
        element["fix"] = {{"range", Range(found.Fix->Begin, found.Fix->End)},
                          {"text", ScriptTextAsUtf8(found.Fix->Text, finding.Written)}};
    }
    return element;
}

// A line an element, so that the array reads and greps like the text report.
class JsonReport : public FindingReport {
public:
    std::string Add(const ScriptFinding& finding) override {
        document_ += document_.empty() ? "[\n" : ",\n";
        document_ += Element(finding).dump(-1, ' ', false, json::error_handler_t::replace);
        return {};
    }
    std::string Finish() override { return document_.empty() ? "[]\n" : document_ + "\n]\n"; }

private:
    std::string document_;
};

}  // namespace

std::unique_ptr<FindingReport> MakeJsonReport() { return std::make_unique<JsonReport>(); }

}  // namespace cli
