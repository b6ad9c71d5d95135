/*
 * Joins name, line, column and message with colons; severity and code are left out.
 */
#include "cli/FindingLine.h"

namespace cli {

std::string FindingLine(const std::string& file, const luasource::Finding& finding) {
    return file + ":" + std::to_string(finding.Where.Line) + ":" + std::to_string(finding.Where.Column) + ": " +
           finding.Message;
}

}  // namespace cli
