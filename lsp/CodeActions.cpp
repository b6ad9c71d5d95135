#include "lsp/CodeActions.h"

#include <algorithm>

#include "lsp/EncodingRepairs.h"
#include "lsp/LiteralText.h"

namespace lsp {

namespace {

class ActionList {
public:
    ActionList(const ScriptAnalysis& analysis, std::string_view text, const ActionRequest& request)
        : analysis_(analysis), text_(text), request_(request) {}

    std::vector<CodeAction> Take() {
        if (KindWanted(ActionKind::QuickFix, request_.Only)) QuickFixes();
        LiteralRewrites();
        if (KindWanted(ActionKind::FixAll, request_.Only))
            Add({"Escape every string in the file", ActionKind::FixAll, EscapeEdits(analysis_, text_), false, {}});
        if (KindWanted(ActionKind::DecodeAll, request_.Only))
            Add({"Decode every string in the file", ActionKind::DecodeAll, DecodeEdits(analysis_, text_), false, {}});
        AddRepairActions(analysis_, text_, request_, actions_);
        return std::move(actions_);
    }

private:
    void QuickFixes() {
        for (std::size_t i = 0; i < request_.Context.size(); ++i) {
            const std::size_t literal = FixedLiteral(request_.Context[i]);
            if (literal == Literals().size()) continue;
            if (analysis_.States[literal] == LiteralState::WrongEncoding) {
                const luasource::Literal& l = Literals()[literal];
                Add({"Read this string as UTF-8", ActionKind::QuickFix, {{l.Begin.Offset, l.End.Offset, analysis_.RepairedText.at(literal)}}, true, i});
                Add({"Escape this string as it stands", ActionKind::QuickFix, EscapeEdit(analysis_, text_, literal), false, i});
            } else {
                Add({"Escape this string", ActionKind::QuickFix, EscapeEdit(analysis_, text_, literal), false, i});
            }
        }
    }

    void LiteralRewrites() {
        const bool escape = KindWanted(ActionKind::Escape, request_.Only);
        const bool decode = KindWanted(ActionKind::Decode, request_.Only);
        for (std::size_t i = 0; i < Literals().size(); ++i) {
            if (!request_.Range.Touches(Literals()[i])) continue;
            if (escape && !InContext(i)) Add({"Escape this string", ActionKind::Escape, EscapeEdit(analysis_, text_, i), false, {}});
            if (decode) Add({"Decode the escapes of this string", ActionKind::Decode, DecodeEdit(analysis_, text_, i), false, {}});
        }
    }

    // The literal that a diagnostic of the context is about, when a fix of ours still applies to it.
    std::size_t FixedLiteral(const ContextDiagnostic& diagnostic) const {
        if (diagnostic.Code != DiagnosticCode::NeedsEscape && diagnostic.Code != DiagnosticCode::WrongEncoding) return Literals().size();
        const std::size_t literal = analysis_.LiteralAt(diagnostic.Begin);
        if (literal == Literals().size()) return literal;
        const LiteralState state = analysis_.States[literal];
        const bool fixable = diagnostic.Code == DiagnosticCode::NeedsEscape ? state == LiteralState::NeedsEscape
                                                                            : state == LiteralState::WrongEncoding;
        return fixable ? literal : Literals().size();
    }

    bool InContext(std::size_t literal) const {
        return std::any_of(request_.Context.begin(), request_.Context.end(),
                           [&](const ContextDiagnostic& d) { return FixedLiteral(d) == literal; });
    }

    // A literal's action without an edit would do nothing; the whole-file ones are offered always.
    void Add(CodeAction action) {
        const bool wholeFile = action.Kind == ActionKind::FixAll || action.Kind == ActionKind::DecodeAll;
        if (wholeFile || !action.Edits.empty()) actions_.push_back(std::move(action));
    }

    const std::vector<luasource::Literal>& Literals() const { return analysis_.Script.Literals; }

    const ScriptAnalysis& analysis_;
    std::string_view text_;
    const ActionRequest& request_;
    std::vector<CodeAction> actions_;
};

}  // namespace

std::vector<CodeAction> CodeActions(const ScriptAnalysis& analysis, std::string_view text, const ActionRequest& request) {
    return ActionList(analysis, text, request).Take();
}

bool KindWanted(std::string_view kind, const std::vector<std::string>& only) {
    if (only.empty()) return true;
    return std::any_of(only.begin(), only.end(), [&](const std::string& asked) {
        return kind == asked || (kind.size() > asked.size() && kind.substr(0, asked.size()) == asked && kind[asked.size()] == '.');
    });
}

}  // namespace lsp
