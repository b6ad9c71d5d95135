/*
 * Tallies a check's findings by severity and by script, and words the totals as one line, leaving
 * out a zero count when the other is not zero.
 */
#include "cli/CheckSummary.h"

namespace cli {

namespace {

std::string Counted(std::size_t count, const char* one) {
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

}  // namespace

void CheckSummary::BeginScript() {
    ++scripts_;
    counted_ = false;
}

void CheckSummary::Count(luasource::Severity level) {
    ++(level == luasource::Severity::Error ? errors_ : warnings_);
    // Only the first finding after BeginScript gets through, so a script with three findings adds
    // one here.
    if (!counted_ && scripts_ > 0) ++scriptsWithFindings_;
    counted_ = true;
}

std::string CheckSummary::Line() const {
    const std::string scripts = Counted(scripts_, item_);
    if (warnings_ == 0 && errors_ == 0) return "no warnings or errors in " + scripts;
    std::string line;
    if (warnings_ > 0) line = Counted(warnings_, "warning");
    if (errors_ > 0) line += (line.empty() ? "" : ", ") + Counted(errors_, "error");
    return line + " in " + std::to_string(scriptsWithFindings_) + " of " + scripts;
}

}  // namespace cli
