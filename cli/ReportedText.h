// ReportedText: what every report writer shares: texts made valid UTF-8, severities by name, and whether a finding's end is known.
#pragma once

#include <string>
#include <string_view>

#include "codepage/Encoding.h"
#include "luasource/Finding.h"

namespace cli {

// A finding's message as UTF-8: every UTF-8 character in it kept, and every
// byte that is none read as windows-1251, the only other encoding a message
// can have named a script's character in.
std::string MessageAsUtf8(std::string_view message);

// A text in the script's own encoding (a fix's replacement) as UTF-8.
std::string ScriptTextAsUtf8(std::string_view text, codepage::Encoding written);

// A file's name as UTF-8, each run of bytes that makes no character as
// U+FFFD: a name is the system's bytes, in no encoding we could know.
std::string NameAsUtf8(std::string_view name);

std::string_view SeverityName(luasource::Severity level);

// Whether the finding says where it ends (and so at which bytes it stands):
// a finding covers at least one byte, and one made before ends were
// recorded has its End left at the start of the script.
bool HasEnd(const luasource::Finding& finding);

}  // namespace cli
