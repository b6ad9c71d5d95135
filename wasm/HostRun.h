// HostRun: one run inside the WebAssembly module, fed by a JavaScript host, with what it made for the host to write.
#pragma once

#include <string>
#include <string_view>

namespace wasm {

// The shape every run has, so that one small host moves the bytes of any of
// them: pieces in (after a survey, for a run that judges the whole input
// first), and after each call the bytes for the output, the text for
// standard error, the findings, and a fault that ended the run.
class HostRun {
public:
    virtual ~HostRun() = default;

    // Whether the host gives the whole input to Survey before it feeds it.
    virtual bool SurveysFirst() const { return false; }
    // Returns whether the survey wants more of the input.
    virtual bool Survey(std::string_view) { return false; }
    virtual void Feed(std::string_view piece) = 0;
    virtual void Finish() = 0;
    // A run that has ended before its input did wants no more of it.
    virtual bool Done() const { return false; }
    virtual int ExitStatus() const { return 0; }
    // The output's bytes of the last call: Output, or for a run whose
    // converter already holds them, that converter's own, not copied.
    virtual std::string_view Written() const { return Output; }

    // What the last call made; the host takes it before the next call.
    std::string Output;    // the output's bytes, in order
    std::string Notes;     // for standard error, whole lines
    std::string Findings;  // one JSON object a line, in the order of the input
    std::string Fault;     // why the run stopped, as the native program says it (without its name)
};

}  // namespace wasm
