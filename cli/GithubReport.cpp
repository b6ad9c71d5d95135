// The report as GitHub Actions' workflow commands, which the runner turns into
// annotations on the files and lines of a pull request.
#include "cli/FindingReport.h"
#include "cli/ReportedText.h"

namespace cli {

namespace {

// The runner reads a command up to its line's end, its message after the
// first "::", and its properties split at "," and "=" after ":"; so %, CR
// and LF are escaped everywhere, and ":" and "," in properties too.
std::string Escaped(std::string_view text, bool property) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '%': escaped += "%25"; break;
        case '\r': escaped += "%0D"; break;
        case '\n': escaped += "%0A"; break;
        case ':': escaped += property ? "%3A" : ":"; break;
        case ',': escaped += property ? "%2C" : ","; break;
        default: escaped += c;
        }
    }
    return escaped;
}

class GithubReport : public FindingReport {
public:
    std::string Add(const ScriptFinding& finding) override {
        const luasource::Finding& found = finding.Found;
        std::string line = "::";
        line += SeverityName(found.Level);
        line += " file=" + Escaped(NameAsUtf8(finding.File), true);
        line += ",line=" + std::to_string(found.Where.Line) + ",col=" + std::to_string(found.Where.Column);
        if (HasEnd(found)) {
            line += ",endLine=" + std::to_string(found.End.Line);
            // GitHub takes an end column only on the line the annotation starts on.
            if (found.End.Line == found.Where.Line) line += ",endColumn=" + std::to_string(found.End.Column);
        }
        line += ",title=" + Escaped("vornelik " + std::string(luasource::CodeOf(found.Kind)), true);
        line += "::" + Escaped(MessageAsUtf8(found.Message), false) + "\n";
        return line;
    }
};

}  // namespace

std::unique_ptr<FindingReport> MakeGithubReport() { return std::make_unique<GithubReport>(); }

}  // namespace cli
