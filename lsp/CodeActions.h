// CodeActions: the fixes and rewrites offered for a range of a script, each with its edits inline.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/LiteralEdits.h"
#include "lsp/ScriptAnalysis.h"

namespace lsp {

namespace ActionKind {
inline constexpr std::string_view QuickFix = "quickfix";
// A quick fix of a kind of its own, so that a client that applies the one
// quick fix of a diagnostic at once still has one to apply.
inline constexpr std::string_view QuickFixKeep = "quickfix.vornelik.keep";
inline constexpr std::string_view Escape = "refactor.rewrite.vornelik.escape";
inline constexpr std::string_view Decode = "refactor.rewrite.vornelik.decode";
inline constexpr std::string_view Keep = "refactor.rewrite.vornelik.keep";
inline constexpr std::string_view FixAll = "source.fixAll.vornelik";
inline constexpr std::string_view DecodeAll = "source.vornelik.decodeAll";
}  // namespace ActionKind

// A diagnostic of ours that the client sends back with the request.
struct ContextDiagnostic {
    std::string Code;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

struct CodeAction {
    std::string Title;
    std::string_view Kind;
    std::vector<TextEdit> Edits;
    bool Preferred = false;
    std::optional<std::size_t> Fixes;  // the index of the context diagnostic it fixes
};

struct ActionRequest {
    ByteRange Range;
    std::vector<ContextDiagnostic> Context;
    std::vector<std::string> Only;  // empty: every kind
};

// Quick fixes first (for a literal read in the wrong encoding, the repair
// first and preferred; for any finding in a literal, keeping it as written
// last), then the rewrites of the literals in the range, then
// the whole-file actions. An action whose edit a quick fix already offers is
// left out, so that a menu never shows one edit twice.
std::vector<CodeAction> CodeActions(const ScriptAnalysis& analysis, std::string_view text, const ActionRequest& request);

// Whether an action of this kind answers a request that asks only for these kinds (or their parents).
bool KindWanted(std::string_view kind, const std::vector<std::string>& only);

}  // namespace lsp
