// ScriptRunHost: a mode run over a Lua script (or the repair of a text) inside the module, its output and findings for the host.
#pragma once

#include <string>

#include "luasource/ScriptRun.h"
#include "wasm/HostRun.h"

namespace wasm {

// The same shape as the text filter's run: the host feeds pieces (after a
// survey where the run asks for one) and takes the bytes, and here also the
// findings as they are made, one JSON object a line. For now the script's
// encoding is given: judging it is the host's next step.
class ScriptRunHost : public HostRun, private luasource::RunSink {
public:
    ScriptRunHost(const luasource::RunSettings& settings, std::string name);

    bool SurveysFirst() const override { return run_.SurveysFirst() && !fed_; }
    bool Survey(std::string_view piece) override;
    void Feed(std::string_view piece) override;
    void Finish() override;

private:
    void Write(std::string_view bytes) override { Output.append(bytes); }
    void Found(luasource::Finding finding) override;
    template <typename Step>
    void Guarded(const Step& step);

    std::string name_;
    luasource::ScriptRun run_;
    bool fed_ = false;
    bool spent_ = false;
};

}  // namespace wasm
