// LiteralsSupport: the literal view turned back into what the streaming rewriter writes and tells, to compare the two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp1251.h"
#include "luasource/ScriptLiterals.h"

// The code between literals as the rewriter writes it: transcoded, and the
// bytes of a byte-order mark kept, save where UTF-8 becomes windows-1251.
inline std::string PutInPlace(std::string_view script, const luasource::ScriptLiterals& view,
                              const luasource::ScriptOptions& options, luasource::ScriptMode mode) {
    using codepage::Encoding;
    const auto transcoded = [&](std::string_view code) {
        if (options.Encodings.From == options.Encodings.To) return std::string(code);
        return options.Encodings.From == Encoding::Utf8 ? codepage::Utf8ToCp1251(code) : codepage::Cp1251ToUtf8(code);
    };
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    std::string out;
    std::size_t at = 0;
    if (script.starts_with(Mark)) {
        if (options.Encodings.From == Encoding::Cp1251 || options.Encodings.To == Encoding::Utf8) out += Mark;
        at = Mark.size();
    }
    for (const luasource::Literal& literal : view.Literals) {
        out += transcoded(script.substr(at, literal.Begin.Offset - at));
        out += mode == luasource::ScriptMode::Encode ? literal.Escaped : literal.Decoded;
        at = literal.End.Offset;
    }
    return out + transcoded(script.substr(at));
}

// Decoding into windows-1251 meets faults of its own, which a check does not.
inline bool CheckTellsEveryFault(const luasource::ScriptOptions& options) {
    return options.Encodings.From == options.Encodings.To || options.Encodings.To == codepage::Encoding::Utf8;
}

// "LINE:COLUMN: message" for each finding, as the rewriter words them; an
// escape too large for a byte or one the version refuses ("Lua 5.4 refuses
// \q: ...") and what lies beyond the rewriter's stop in a literal are the
// view's own, as the rewriter leaves the one to Lua and never reaches the other.
inline std::vector<std::string> TellAsTheRewriter(const luasource::ScriptLiterals& view) {
    std::vector<std::string> told;
    for (const luasource::Finding& finding : view.Findings)
        if (finding.Message != "decimal escape too large" && finding.Message.find(" refuses \\") == std::string::npos &&
            !finding.BeyondStop)
            told.push_back(std::to_string(finding.Where.Line) + ":" + std::to_string(finding.Where.Column) + ": " +
                           finding.Message);
    return told;
}
