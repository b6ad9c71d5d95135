// The default report: a line a finding in the form of C compilers, which
// editors and build tools already read: FILE:LINE:COL: warning: message [code].
#include "cli/FindingReport.h"
#include "cli/ReportedText.h"

namespace cli {

namespace {

class TextReport : public FindingReport {
public:
    // The name is written as given, not repaired, so that whoever reads the
    // line can open the file by it.
    std::string Add(const ScriptFinding& finding) override {
        const luasource::Finding& found = finding.Found;
        const std::string message = MessageAsUtf8(found.Message);
        const std::string_view code = luasource::CodeOf(found.Kind);
        std::string line;
        line.reserve(finding.File.size() + message.size() + code.size() + 48);
        line += finding.File;
        line += ':';
        line += std::to_string(found.Where.Line);
        line += ':';
        line += std::to_string(found.Where.Column);
        line += ": ";
        line += SeverityName(found.Level);
        line += ": ";
        line += message;
        line += " [";
        line += code;
        line += "]\n";
        return line;
    }
};

}  // namespace

std::unique_ptr<FindingReport> MakeTextReport() { return std::make_unique<TextReport>(); }

}  // namespace cli
