// RewriteSupport: runs a script through the rewriter in given pieces and keeps everything it said.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp1251.h"
#include "luasource/ScriptRewriter.h"

struct Rewritten {
    std::string Output;
    // "LINE:COLUMN: message", findings first, then the error if there was one.
    std::vector<std::string> Messages;
    bool Failed = false;
    bool operator==(const Rewritten&) const = default;
};

inline void PrintTo(const Rewritten& rewritten, std::ostream* out) {
    *out << (rewritten.Failed ? "failed, " : "") << '"' << rewritten.Output << '"';
    for (const std::string& message : rewritten.Messages) *out << "\n  " << message;
}

inline std::string Located(codepage::TextPlace place, const std::string& message) {
    return std::to_string(place.Line) + ":" + std::to_string(place.Column) + ": " + message;
}

// Pieces of pieceSize bytes, the last one shorter; 0 means the script whole.
inline Rewritten Rewrite(std::string_view script, const luasource::ScriptOptions& options, std::size_t pieceSize = 0) {
    Rewritten result;
    luasource::ScriptRewriter rewriter(options);
    const auto keepFindings = [&] {
        for (const luasource::Finding& finding : rewriter.TakeFindings())
            result.Messages.push_back(Located(finding.Where, finding.Message));
    };
    try {
        const std::size_t step = pieceSize == 0 ? script.size() + 1 : pieceSize;
        for (std::size_t at = 0; at < script.size(); at += step) {
            // Each piece in a buffer of its own size, so that the sanitizers
            // catch a read past its end.
            const std::string_view piece = script.substr(at, step);
            const std::vector<char> own(piece.begin(), piece.end());
            result.Output += rewriter.Feed({own.data(), own.size()});
            keepFindings();
        }
        result.Output += rewriter.Finish();
        keepFindings();
    } catch (const codepage::TextFault& e) {
        keepFindings();
        result.Messages.push_back(Located(e.Where, e.Reason));
        result.Output.clear();  // what came before a fault is never kept
        result.Failed = true;
    }
    return result;
}
