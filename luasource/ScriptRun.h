// ScriptRun: one mode run over a Lua script (or, for the repair, a plain text) that arrives in pieces.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "codepage/Encoding.h"
#include "luasource/EncodingRepair.h"
#include "luasource/Finding.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// What a run makes, as it makes it: the output's bytes in order, and each
// finding once, in the order of the script. A host writes them where they go
// (a file, standard output, a report, an editor's diagnostics); it never
// judges a byte itself.
class RunSink {
public:
    virtual ~RunSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Bytes that stay as they are until the run is next fed or finished,
    // which a sink may keep as they stand rather than copy; the rewrite
    // writes each piece's output so, once.
    virtual void WriteLasting(std::string_view bytes) { Write(bytes); }
    virtual void Found(Finding finding) = 0;
};

struct RunSettings {
    // Encodings, the host's Lua and the mode: Encode and Decode write the
    // script rewritten and tell what they find as warnings; Check writes
    // nothing and tells the one list of findings that the editor shows.
    ScriptOptions Script;
    // In place of the rewrite, the repair of what editors misread: Check then
    // tells the repairs, and the other modes write the repaired text.
    bool Repair = false;
    RepairScope Scope = RepairScope::LuaScript;
    // The repair's encoding; without it, the one most of the script's text is in.
    std::optional<codepage::Encoding> RepairTo;
};

class ScriptRunMode;

// A host feeds the script's pieces, cut anywhere, and then calls Finish.
// Beyond a constant state a run holds at most the current line, or the open
// literal where one spans lines: a keep comment ends its literal's line, so
// nothing waits longer for one.
//
// Encode and Decode throw codepage::TextFault at the first fault, as the
// streaming rewriter does; what was written before it is then incomplete.
// Check and the repair never throw for a fault of the script: it is a finding.
class ScriptRun {
public:
    ScriptRun(const RunSettings& settings, RunSink& sink);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // A repair judges by all of the script's text before it writes a byte:
    // with no RepairTo it chooses its encoding so, and with one or without,
    // whether the script holds both encodings and whether an editor harmed it
    // decide its findings and how a run that reads both ways is written. The
    // host gives it the whole script with Survey first (a file read twice,
    // standard input held), then with Feed. Every other run needs no survey.
    bool SurveysFirst() const;
    void Survey(std::string_view piece);

    void Feed(std::string_view piece);
    void Finish();

    // For a script whose encoding is judged by its first character beyond
    // ASCII: until then it is read as From and written as To, which for ASCII
    // is all the same; this sets both, before that character is fed.
    void ReadAs(codepage::Encoding from, codepage::Encoding to);

    // The encoding the output and the findings' fixes are written in.
    codepage::Encoding WrittenIn() const;

private:
    std::unique_ptr<ScriptRunMode> mode_;
};

}  // namespace luasource
