// ScriptFindings: every finding of a Lua script with its code, severity, range and fix, for the filter and the editor alike.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "luasource/Finding.h"
#include "luasource/ScriptLiterals.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// The one list that the filter's check prints and the editor server shows,
// in the order of the script, made from one reading of the script with the
// same options (the Mode aside). Over what the rewrite finds, it judges each
// literal whole:
// - a literal with a fault is said only by its fault: no rewrite touches it;
// - a literal whose characters are UTF-8 read as windows-1251 is one
//   WrongEncoding finding over the literal, fixed by reading it as UTF-8 and
//   escaping that, in place of NeedsEscape;
// - each U+FFFD, which an editor leaves where it could not read the text, is
//   one WrongEncoding error, said in place of anything else about that
//   character, and its literal is left as it is;
// - in a UTF-8 script, a comment that is UTF-8 read as windows-1251 (once or
//   more) is a DoubleEncoding finding, one that may be read either way
//   where others are misread an AmbiguousEncoding one, as the repair tells them.
// A NeedsEscape finding covers the whole literal, its delimiters included;
// its message names the first character that escaping changes, and its fix is
// the literal escaped.
//
// A script read whole: its literals (ReadLiterals) and the list, from one lexing.
struct ScriptRead {
    ScriptLiterals View;
    std::vector<Finding> List;
};
ScriptRead ReadScript(std::string_view script, const ScriptOptions& options);

// The list alone, without the decoding, which a check does not need.
std::vector<Finding> CheckScript(std::string_view script, const ScriptOptions& options);

// The same check of a script that comes in pieces, cut anywhere: each
// finding is told as soon as the lines after it can no longer change it,
// in the order of the script. Beyond a constant state it holds the current
// line (or the open literal or long comment that spans lines) and the
// findings that wait: those after a keep begin without its end yet, or
// after a run that reads two ways, until the script shows it is harmed.
class ScriptCheck {
public:
    using Tell = std::function<void(Finding)>;
    ScriptCheck(const ScriptOptions& options, Tell tell);
    ~ScriptCheck();
    ScriptCheck(const ScriptCheck&) = delete;
    ScriptCheck& operator=(const ScriptCheck&) = delete;

    void Feed(std::string_view piece);
    void Finish();
    // As ScriptRewriter::ReadAs.
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

private:
    class Reading;
    std::unique_ptr<Reading> reading_;
};

}  // namespace luasource
