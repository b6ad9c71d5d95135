/*
 * Maps a format's name to its enumerator, and the enumerator to a new writer that the caller owns.
 * A new format needs an entry in both functions.
 */
#include "cli/FindingReport.h"

#include "codepage/Ascii.h"

namespace cli {

std::optional<ReportFormat> ReportFormatNamed(std::string_view name) {
    constexpr std::pair<std::string_view, ReportFormat> Named[] = {
        {"text", ReportFormat::Text},
        {"json", ReportFormat::Json},
        {"github", ReportFormat::Github},
        {"sarif", ReportFormat::Sarif},
    };
    for (const auto& [spelling, format] : Named)
        if (codepage::SameLetters(name, spelling)) return format;
    return std::nullopt;
}

std::unique_ptr<FindingReport> MakeFindingReport(ReportFormat format) {
    switch (format) {
    case ReportFormat::Text: return MakeTextReport();
    case ReportFormat::Json: return MakeJsonReport();
    case ReportFormat::Github: return MakeGithubReport();
    case ReportFormat::Sarif: return MakeSarifReport();
    }
    // Reached only by a value outside the enumerators, such as one from a cast.
    return MakeTextReport();
}

}  // namespace cli
