// ScriptChecker: a Lua script's literals judged as escaping would change them, with nothing written.
#pragma once

#include <cstddef>
#include <string_view>

#include "luasource/internal/ScriptEscaper.h"
#include "luasource/internal/ScriptMessages.h"

namespace luasource {

// Each literal that escaping would change is a finding, at its first such
// character. The escaping is done all the same, since it is what finds the
// faults; this is the one place where its output is held back.
class ScriptChecker : public ScriptEscaper {
public:
    using ScriptEscaper::ScriptEscaper;

protected:
    std::string_view Shown(std::string_view) const override { return {}; }
    void Changes(const char* at, std::size_t length, char32_t code) override {
        Report(FindingKind::NeedsEscape, at, length, WouldBeEscaped(code));
    }
};

}  // namespace luasource
