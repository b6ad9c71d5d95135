// Writes a SARIF report of findings made here, with the ends and fixes the
// program's own findings may not have yet, for the multitool to validate:
//   cli_write_sarif FILE
#include <cstdio>
#include <string>
#include <vector>

#include "cli/FindingReport.h"

namespace {

using luasource::Finding;
using luasource::FindingKind;
using luasource::Severity;
using luasource::SourcePlace;

SourcePlace At(std::size_t line, std::size_t column, std::size_t offset) {
    SourcePlace place;
    place.Line = line;
    place.Column = column;
    place.Offset = offset;
    return place;
}

Finding Made(FindingKind kind, Severity level, SourcePlace where, SourcePlace end, std::string message) {
    Finding finding;
    finding.Kind = kind;
    finding.Level = level;
    finding.Where = where;
    finding.End = end;
    finding.Length = end.Offset > where.Offset ? end.Offset - where.Offset : 0;
    finding.Message = std::move(message);
    return finding;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: cli_write_sarif FILE\n", stderr);
        return 2;
    }
    Finding escape = Made(FindingKind::NeedsEscape, Severity::Warning, At(2, 5, 10), At(2, 9, 16),
                          "'я' (U+044F) in a string literal would be escaped");
    escape.Fix = luasource::Replacement{escape.Where, escape.End, "'\\255'"};
    // windows-1251: the fix's letters and a byte left in the message
    Finding repair = Made(FindingKind::WrongEncoding, Severity::Warning, At(1, 5, 4), At(1, 17, 16),
                          "'\xCF' UTF-8 read as windows-1251");
    repair.Fix = luasource::Replacement{repair.Where, repair.End, "\"\xCF\xF0\xE8\xE2\xE5\xF2\""};
    // over several lines, with no fix; and one with no end known
    const Finding keep = Made(FindingKind::UnmatchedKeep, Severity::Error, At(3, 1, 20), At(5, 2, 60), "keep begin without its end");
    const Finding stop = Made(FindingKind::Syntax, Severity::Error, At(7, 5, 0), At(1, 1, 0), "unfinished string");

    struct Entry {
        std::string file;
        const Finding& finding;
        codepage::Encoding written;
    };
    const std::vector<Entry> entries = {
        {"scripts/a.lua", escape, codepage::Encoding::Utf8},
        {"/abs/old \xEF\xF0.lua", repair, codepage::Encoding::Cp1251},
        {"a:b#c?.lua", keep, codepage::Encoding::Utf8},
        {"<stdin>", stop, codepage::Encoding::Utf8},
    };
    const auto report = cli::MakeFindingReport(cli::ReportFormat::Sarif);
    for (const Entry& entry : entries) report->Add({entry.file, entry.finding, entry.written});
    const std::string log = report->Finish();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(log.data(), 1, log.size(), file) != log.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
