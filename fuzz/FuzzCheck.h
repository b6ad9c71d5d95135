// FuzzCheck: how a fuzz target states a property and stops on the first input that breaks it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// A broken property ends the run at once: libFuzzer keeps the input that
// broke it, and the replay in the ordinary tests fails on it.
inline void Require(bool holds, std::string_view property, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()), property.data());
    if (!detail.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Bytes as C escapes, so that a report shows exactly what differed.
inline std::string Shown(std::string_view bytes, std::size_t limit = 200) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string text = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            text += "\\x";
            text += Hex[c >> 4];
            text += Hex[c & 0xF];
        }
    }
    text += bytes.size() > limit ? "\"..." : "\"";
    return text;
}

// The first place where two results part, for the report of a mismatch.
inline std::string Difference(std::string_view expected, std::string_view actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    const std::size_t from = at < 20 ? 0 : at - 20;
    return "first difference at byte " + std::to_string(at) + " (lengths " + std::to_string(expected.size()) +
           " and " + std::to_string(actual.size()) + ")\n  expected " + Shown(expected.substr(from), 60) +
           "\n  actual   " + Shown(actual.substr(from), 60);
}

}  // namespace fuzz
