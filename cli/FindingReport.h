// FindingReport: a check's findings written for whoever reads them: a person, an editor, CI, a review tool.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/Encoding.h"
#include "luasource/Finding.h"

namespace cli {

enum class ReportFormat { Text, Json, Github, Sarif };

// The format of a name given with --format, in any case of letters.
std::optional<ReportFormat> ReportFormatNamed(std::string_view name);

// One finding in one script. The fix's text is in Written, the encoding
// the script is written in; every other text is UTF-8 or repaired to it.
struct ScriptFinding {
    const std::string& File;
    const luasource::Finding& Found;
    codepage::Encoding Written = codepage::Encoding::Utf8;
};

// Each writer gives back text for standard output, always valid UTF-8: a
// line per finding as it comes where the format allows, or the whole
// document at the end where it must be whole to be read.
class FindingReport {
public:
    virtual ~FindingReport() = default;
    virtual std::string Add(const ScriptFinding& finding) = 0;
    virtual std::string Finish() { return {}; }
};

std::unique_ptr<FindingReport> MakeFindingReport(ReportFormat format);

// The writers themselves, one a file.
std::unique_ptr<FindingReport> MakeTextReport();
std::unique_ptr<FindingReport> MakeJsonReport();
std::unique_ptr<FindingReport> MakeGithubReport();
std::unique_ptr<FindingReport> MakeSarifReport();

}  // namespace cli
