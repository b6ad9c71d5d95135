// EncodingRepair: a script that editors read in one encoding and saved in another, put back into one encoding run by run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Encoding.h"
#include "luasource/Finding.h"

namespace luasource {

// A Lua script's strings and comments, or every line of a plain text.
enum class RepairScope { LuaScript, PlainText };

struct RepairedText {
    std::string Text;                             // in To; the input itself where nothing changed
    codepage::Encoding To = codepage::Encoding::Utf8;
    std::vector<Finding> Findings;                // each repair, and each run left alone, in order
};

// Each run of text beyond ASCII (see TextRuns) is judged on its own bytes
// (codepage::ReadRun) and written in to, or, without it, in the encoding
// most runs are stored in (UTF-8 on a tie). A run stored in the other
// encoding of a script that holds both is a mixed-encoding finding; a
// misread run a double-encoding one; both carry the text that replaces them.
// Runs that lost their text to U+FFFD are reported and left as written; so
// is a run with no form in to. A run that reads two ways is read as the
// other runs of its line, where they agree; otherwise, in a script an editor
// is known to have harmed, it is reported and left, and in another it is
// read as the script's runs are, or left as written, whatever to asks, where
// no run tells; in a script written in windows-1251, UTF-8 text (as it
// stands or misread) with no form there, which stays as it is, tells nothing
// of it. Nothing outside the runs changes. Never throws. (A RepairStream does
// the same over pieces.)
RepairedText RepairEncoding(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to);

// The same findings alone, without writing the repaired text: for a check.
std::vector<Finding> RepairFindings(std::string_view text, RepairScope scope, std::optional<codepage::Encoding> to);

}  // namespace luasource
