/*
 * Answers one code action request by collecting quick fixes, rewrites of single literals,
 * whole-file edits and encoding repairs into one vector, in that order. ActionList lives for a
 * single call and names a literal by its index in the script's literals; an index equal to their
 * count stands for no literal. Quick fixes start from the diagnostics sent with the request,
 * rewrites from its range. Offsets from the analysis are applied to the text, so the two must
 * describe the same script.
 */
#include "lsp/CodeActions.h"

#include <algorithm>

#include "lsp/EncodingRepairs.h"
#include "lsp/LiteralText.h"
#include "luasource/KeepEdit.h"

namespace lsp {

namespace {

// Holds references and a view, not copies: the analysis, the text and the request must outlive it.
class ActionList {
public:
    ActionList(const ScriptAnalysis& analysis, std::string_view text, const ActionRequest& request)
        : analysis_(analysis), text_(text), request_(request) {}

    // The order of the calls is the order of the menu. The finished list is moved out, so an
    // object serves one call.
    std::vector<CodeAction> Take() {
        // This one test covers both quick fix kinds: a request for "quickfix" also wants its child
        // "quickfix.vornelik.keep", while a request for the child alone does not want "quickfix".
        if (KindWanted(ActionKind::QuickFixKeep, request_.Only)) QuickFixes();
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
            // A diagnostic without an applicable fix, say one whose literal has since changed
            // state, can still get the keep action if it stands in a literal.
            if (literal == Literals().size()) {
                if (const std::size_t held = HeldLiteral(request_.Context[i]); held != Literals().size())
                    Add({"Keep this string as written", ActionKind::QuickFixKeep, KeepEdits(held), false, i});
                continue;
            }
            // True when the request names the keep kind but not its parent, so the fixes
            // themselves stay out.
            if (!KindWanted(ActionKind::QuickFix, request_.Only)) {
                Add({"Keep this string as written", ActionKind::QuickFixKeep, KeepEdits(literal), false, i});
                continue;
            }
            if (analysis_.States[literal] == LiteralState::WrongEncoding) {
                const luasource::Literal& l = Literals()[literal];
                // Replaces the literal from its begin to its end. The lookup needs the analysis to
                // hold a repaired text for a literal in this state; the index i ties the action to
                // its diagnostic.
                Add({"Read this string as UTF-8", ActionKind::QuickFix, {{l.Begin.Offset, l.End.Offset, analysis_.RepairedText.at(literal)}}, true, i});
                Add({"Escape this string as it stands", ActionKind::QuickFix, EscapeEdit(analysis_, text_, literal), false, i});
            } else {
                Add({"Escape this string", ActionKind::QuickFix, EscapeEdit(analysis_, text_, literal), false, i});
            }
            Add({"Keep this string as written", ActionKind::QuickFixKeep, KeepEdits(literal), false, i});
        }
    }

    void LiteralRewrites() {
        const bool escape = KindWanted(ActionKind::Escape, request_.Only);
        const bool decode = KindWanted(ActionKind::Decode, request_.Only);
        const bool keep = KindWanted(ActionKind::Keep, request_.Only);
        for (std::size_t i = 0; i < Literals().size(); ++i) {
            if (!request_.Range.Touches(Literals()[i])) continue;
            if (escape && !InContext(i)) Add({"Escape this string", ActionKind::Escape, EscapeEdit(analysis_, text_, i), false, {}});
            if (decode) Add({"Decode the escapes of this string", ActionKind::Decode, DecodeEdit(analysis_, text_, i), false, {}});
            // Rewritten comes last because it may have to work out a decode edit just to see
            // whether there is one.
            if (keep && !Held(i) && Rewritten(i)) Add({"Keep this string as written", ActionKind::Keep, KeepEdits(i), false, {}});
        }
    }

    // The literal that a diagnostic of the context is about, when a fix of ours still applies to it.
    std::size_t FixedLiteral(const ContextDiagnostic& diagnostic) const {
        if (diagnostic.Code != DiagnosticCode::NeedsEscape && diagnostic.Code != DiagnosticCode::WrongEncoding) return Literals().size();
        const std::size_t literal = analysis_.LiteralAt(diagnostic.Begin);
        // Must come before the state is read: the count is one past the last index of States.
        if (literal == Literals().size()) return literal;
        const LiteralState state = analysis_.States[literal];
        // The client may send back a diagnostic older than this analysis, so its code has to agree
        // with the literal's present state. A NeedsEscape diagnostic on a literal that is Clean by
        // now gives no literal.
        const bool fixable = diagnostic.Code == DiagnosticCode::NeedsEscape ? state == LiteralState::NeedsEscape
                                                                            : state == LiteralState::WrongEncoding;
        return fixable ? literal : Literals().size();
    }

    // The literal that a diagnostic of the context stands in, whatever its code.
    std::size_t HeldLiteral(const ContextDiagnostic& diagnostic) const {
        // NoForm and Syntax have no fix here, but their literal can still be kept as written.
        // Other codes give no literal.
        const bool ours = diagnostic.Code == DiagnosticCode::NeedsEscape || diagnostic.Code == DiagnosticCode::WrongEncoding ||
                          diagnostic.Code == DiagnosticCode::NoForm || diagnostic.Code == DiagnosticCode::Syntax;
        return ours ? analysis_.LiteralAt(diagnostic.Begin) : Literals().size();
    }

    // Whether anything would touch the literal or find fault with it: only then is keeping it worth a line in a menu.
    bool Rewritten(std::size_t literal) const {
        // A Clean literal still counts if it has escapes to decode, since a decode action would
        // change it.
        return analysis_.States[literal] != LiteralState::Clean || !DecodeEdit(analysis_, text_, literal).empty();
    }

    // Whether a quick fix of the context already offers to keep the literal.
    bool Held(std::size_t literal) const {
        // Without this test, a request for "refactor" alone would lose the keep rewrite to a quick
        // fix that it never gets.
        return KindWanted(ActionKind::QuickFixKeep, request_.Only) &&
               std::any_of(request_.Context.begin(), request_.Context.end(), [&](const ContextDiagnostic& d) {
                   // The same two lookups as in QuickFixes, so both agree on which literals are
                   // covered. A result of no literal cannot match, as the index asked about is
                   // below the count.
                   return FixedLiteral(d) == literal || HeldLiteral(d) == literal;
               });
    }

    // The keep comment after the literal's line; none where that line cannot take one.
    std::vector<TextEdit> KeepEdits(std::size_t literal) const {
        const std::optional<luasource::Replacement> edit = luasource::KeepEdit(text_, analysis_.Script, literal, true);
        // An empty list makes Add drop the action.
        if (!edit) return {};
        return {{edit->Begin.Offset, edit->End.Offset, edit->Text}};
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
        // The dot makes the match end at a whole segment: "refactor.rewrite" takes in
        // "refactor.rewrite.vornelik.keep", but "refactor.re" does not. The size test keeps the
        // index of that dot inside the kind.
        return kind == asked || (kind.size() > asked.size() && kind.substr(0, asked.size()) == asked && kind[asked.size()] == '.');
    });
}

}  // namespace lsp
