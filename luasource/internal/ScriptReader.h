// ScriptReader: one reading of a Lua script as it streams past: its literals, with what the rewrites find, a stretch of lines at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "luasource/Finding.h"
#include "luasource/ScriptLiterals.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// A literal as read, with its bytes as they stand.
struct ReadLiteral {
    luasource::Literal Literal;
    std::string AsWritten;
};

// Lines of the script that nothing open crosses out of: no literal, no long
// comment. Every finding of a stretch stands inside it, so stretches told
// one after the other are the script's findings in order.
struct ReadStretch {
    std::vector<ReadLiteral> Literals;  // in order
    // What the escaping and the decoding rewrites find, each fault told and
    // the reading gone on past it, in the order of the script.
    std::vector<Finding> Findings;
    // Each U+FFFD of a UTF-8 script, with its place and end.
    std::vector<Finding> Replacements;
    // In a UTF-8 script, the runs of text of the stretch's strings and
    // comments as the repair finds them (see TextRuns), in order; Comment:
    // the run starts outside every literal.
    struct Run {
        SourcePlace Begin;
        SourcePlace End;
        std::string Bytes;
        bool Comment = false;
        std::size_t Line = 0;  // runs of one line share it
    };
    std::vector<Run> Runs;
    // Whether the script so far, to the stretch's end, may hold misread text (see MayHoldMisreadText).
    bool MayHoldMisread = false;
    // Whether an unmatched keep begin is open past the stretch's end: the
    // findings after it wait for its end, or for the end of the script,
    // where the last stretch tells the begin, which stands before them.
    bool InBlock = false;
    std::optional<Finding> UnmatchedBegin;
};

// Whether the bytes may hold UTF-8 misread as windows-1251: a cheap look,
// which may say yes where there is nothing, never no where there is something.
bool MayHoldMisreadText(std::string_view text);

// Whether a run's bytes (ReadStretch::Run) may read as anything but the UTF-8 they are.
bool MayReadOtherwise(std::string_view run);

class ReadingSink {
public:
    virtual ~ReadingSink() = default;
    // The stretch is the sink's to take apart; it is cleared after.
    virtual void Stretch(ReadStretch& stretch) = 0;
};

class ScriptReading;

// Never throws for a fault of the script: each becomes a finding and the
// reading goes on, as ReadLiterals says. Without decode, each literal's
// Decoded is left empty and the decoding rewrite is not run. Beyond a
// constant state it holds the open stretch: the current line, or the open
// literal or long comment where one spans lines.
class ScriptReader {
public:
    ScriptReader(const ScriptOptions& options, bool decode, ReadingSink& sink);
    ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    void Feed(std::string_view piece);
    void Finish();
    // A whole script in one call, in place of Feed and Finish.
    void Read(std::string_view whole);
    // As ScriptRewriter::ReadAs.
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

private:
    std::unique_ptr<ScriptReading> reading_;
};

}  // namespace luasource
