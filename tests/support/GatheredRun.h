// A run's output and findings, gathered whole, for the tests and fuzz targets that compare a run in pieces with the whole.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "luasource/ScriptRun.h"

class GatheredRun : public luasource::RunSink {
public:
    void Write(std::string_view bytes) override { Text.append(bytes); }
    void Found(luasource::Finding finding) override { Findings.push_back(std::move(finding)); }
    std::string Text;
    std::vector<luasource::Finding> Findings;
};
