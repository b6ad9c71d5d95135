// ScriptRewriter: a Lua script with its string literals escaped, decoded or checked, piece by piece.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "codepage/Encoding.h"
#include "luasource/Finding.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

class ScriptTranscoder;

// Encode: in each string literal, every character whose bytes in Strings are
// not printable ASCII, and every raw control byte but tab, becomes \ddd of
// each byte; a long-bracket string that needs it becomes a quoted string with
// the same value, ending on the same line. Decode: escapes of non-ASCII bytes
// that make a character become that character. Check: nothing is written;
// each literal that Encode would change is a finding. Code and comments are
// only transcoded, so every token keeps its line. In every mode, a literal
// that a keep comment names ("-- vornelik: keep" at the end of its last
// line, or a block between "-- vornelik: keep begin" and "-- vornelik: keep
// end") goes out as it was read, byte for byte, with no finding: what a
// piece wrote from a literal's opening waits until its line ends. Each mode
// is a class of its own (ScriptEscaper, ScriptDecoder, ScriptChecker); this
// picks one by the Mode.
//
// Throws codepage::TextFault at the first fault (invalid UTF-8, a
// character with no form, an unfinished string or comment); the output of
// the pieces before it is then incomplete. ReadLiterals is built on the same
// classes, so the two never disagree.
class ScriptRewriter {
public:
    explicit ScriptRewriter(const ScriptOptions& options);
    ~ScriptRewriter();

    // The output for this piece, valid until the next call.
    std::string_view Feed(std::string_view piece);
    std::string_view Finish();
    // A whole script in memory, in place of Feed and Finish.
    std::string_view Rewrite(std::string_view script);
    // The findings since the last call, in the order of the script.
    std::vector<Finding> TakeFindings();
    // Whether output that waits for its line's end (a literal that a keep
    // comment may yet keep) holds anything beyond ASCII: a stream judged by
    // its first character must know it was written so, as if it went out.
    bool HoldsBeyondAscii() const;
    // For a script whose encoding is judged by its first character beyond
    // ASCII: until then it is read as From and written as To, which for ASCII
    // is all the same; this sets both, before that character is fed.
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

private:
    std::unique_ptr<ScriptTranscoder> mode_;
};

}  // namespace luasource
