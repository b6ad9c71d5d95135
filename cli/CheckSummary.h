// CheckSummary: the closing line of a check, its warnings and errors and how many of the scripts hold them.
#pragma once

#include <cstddef>
#include <string>

#include "luasource/Finding.h"

namespace cli {

class CheckSummary {
public:
    // What is counted: "script", or "file" for plain texts.
    explicit CheckSummary(const char* item = "script") : item_(item) {}

    // Each script is begun before what is found in it is counted.
    void BeginScript();
    void Count(luasource::Severity level);

    // "3 warnings, 1 error in 2 of 40 scripts"; with nothing found, "no
    // warnings or errors in 40 scripts", so that the line is there, and
    // says how much was read, whatever the outcome.
    std::string Line() const;

private:
    const char* item_;
    std::size_t warnings_ = 0;
    std::size_t errors_ = 0;
    std::size_t scripts_ = 0;
    std::size_t scriptsWithFindings_ = 0;
    bool counted_ = false;  // anything in the current script yet
};

}  // namespace cli
