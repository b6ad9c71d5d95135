// Complaint: how the program tells what went wrong: a line on standard error under its name, and the exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "codepage/TextPlace.h"

namespace cli {

inline constexpr std::string_view Program = "vornelik-encode";

inline constexpr int ExitFailure = 1;  // an input or an output failed, or a check found something
inline constexpr int ExitUsage = 2;    // the command line or a project file cannot be run

// "vornelik-encode: message" on standard error.
void Complain(std::string_view message);
// A line of standard error as it is, without the program's name.
void Tell(std::string_view line);

// "NAME:LINE:COLUMN: ", where a message about a place in an input starts.
std::string Located(const std::string& name, codepage::TextPlace place);

}  // namespace cli
