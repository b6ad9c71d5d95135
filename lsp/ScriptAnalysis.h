// ScriptAnalysis: an open script read once per change: its literals, what each of them needs, and its diagnostics.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/Settings.h"
#include "luasource/ScriptLiterals.h"

namespace lsp {

enum class Severity { Error = 1, Warning = 2 };

namespace DiagnosticCode {
inline constexpr std::string_view NeedsEscape = "needs-escape";
inline constexpr std::string_view NoForm = "no-form";
inline constexpr std::string_view WrongEncoding = "wrong-encoding";
inline constexpr std::string_view CodeNonAscii = "code-non-ascii";
inline constexpr std::string_view Syntax = "syntax";
}  // namespace DiagnosticCode

// A range of the text in bytes; LSP positions are made from it at the edge.
struct Diagnostic {
    std::size_t Begin = 0;
    std::size_t End = 0;
    Severity Level = Severity::Warning;
    std::string_view Code;
    std::string Message;
};

// What a literal asks for. A literal with an error is left as written, since
// no rewrite can be trusted with it; UTF-8 read as windows-1251 is repaired
// before it is escaped.
enum class LiteralState { Clean, NeedsEscape, WrongEncoding, Error };

struct ScriptAnalysis {
    Settings MadeWith;
    luasource::ScriptLiterals Script;
    std::vector<LiteralState> States;     // one for each literal
    std::vector<Diagnostic> Diagnostics;  // in the order of the text
    // For each literal in the state WrongEncoding, by its index: its text read as UTF-8.
    std::map<std::size_t, std::string> RepairedText;

    std::string_view Written(std::string_view text, std::size_t literal) const;
    // The literal whose bytes hold the offset (its closing delimiter included), or Script.Literals.size().
    std::size_t LiteralAt(std::size_t offset) const;
};

ScriptAnalysis AnalyseScript(std::string_view text, const Settings& settings);

}  // namespace lsp
