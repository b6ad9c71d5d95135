// The repair in the editor: misread comments get the diagnostics that misread strings get, each a
// quick fix, and one source action puts the whole file right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/Misreading.h"
#include "lsp/CodeActions.h"
#include "lsp/EncodingRepairs.h"
#include "lsp/ScriptAnalysis.h"

namespace {

// Each round takes the UTF-8 bytes for windows-1251 letters and writes those letters as UTF-8
// again. "П" is the bytes D0 9F and becomes "Рџ" after one round; a second round garbles the bytes
// of that in turn, so the text grows each time.
std::string Misread(std::string_view utf8, int times = 1) {
    std::string text(utf8);
    for (int i = 0; i < times; ++i) text = codepage::MisreadAsCp1251(text);
    return text;
}

// "code: the text it covers"
std::vector<std::string> Diagnostics(const std::string& text) {
    std::vector<std::string> shown;
    // The loop walks a member of a temporary analysis, which lives until the loop ends because the
    // range is bound to the member directly. Begin and End are byte offsets into the text.
    for (const lsp::Diagnostic& d : lsp::AnalyseScript(text, {}).Diagnostics)
        shown.push_back(std::string(d.Code) + ": " + text.substr(d.Begin, d.End - d.Begin));
    return shown;
}

TEST(EncodingRepairs, CommentsAreToldAsStringsAre) {
    const std::string text = "-- " + Misread("Привет") + "\ns = '" + Misread("Мир") + "' --[[ " + Misread("ещё", 2) +
                             " ]]\n-- Ясно\n";
    // A comment's finding covers the misread words alone, without the dashes or brackets, while a
    // string's covers its quotes too. The last comment is good Cyrillic and must yield nothing.
    EXPECT_EQ(Diagnostics(text), (std::vector<std::string>{"double-encoding: " + Misread("Привет"),
                                                           "wrong-encoding: '" + Misread("Мир") + "'",
                                                           "double-encoding: " + Misread("ещё", 2)}));
}

// "kind: title [preferred]: old -> new; ..." for each repair action.
std::vector<std::string> Actions(const std::string& text, const std::string& at, std::vector<std::string> only) {
    // Plays the editor with its caret at the first place where the given text occurs, which must
    // exist. An empty list of kinds asks for every kind.
    const lsp::ScriptAnalysis analysis = lsp::AnalyseScript(text, {});
    lsp::ActionRequest request;
    const std::size_t offset = text.find(at);
    request.Range = {offset, offset};
    request.Only = std::move(only);
    // An editor sends along the diagnostics under the caret. Both ends count as touching, so a
    // caret just before or just after the range still finds its fix.
    for (const lsp::Diagnostic& d : analysis.Diagnostics)
        if (d.Begin <= offset && offset <= d.End) request.Context.push_back({std::string(d.Code), d.Begin, d.End});
    std::vector<std::string> shown;
    std::vector<lsp::CodeAction> actions;
    lsp::AddRepairActions(analysis, text, request, actions);
    for (const lsp::CodeAction& action : actions) {
        std::string line = std::string(action.Kind) + ": " + action.Title + (action.Preferred ? " [preferred]" : "") + ":";
        // The offsets of every edit refer to the text before any change, so each old piece can be
        // cut from it directly, whatever the other edits do to its length.
        for (const lsp::TextEdit& edit : action.Edits) line += " " + text.substr(edit.Begin, edit.End - edit.Begin) + " -> " + edit.NewText + ";";
        shown.push_back(line);
    }
    return shown;
}

TEST(EncodingRepairs, QuickFixAndTheWholeFile) {
    const std::string text = "-- " + Misread("Привет") + "\ns = '" + Misread("Мир") + "'\n";
    // The whole-file action holds one edit for each misread piece, in file order. The string's
    // edit replaces only what is between the quotes, though its diagnostic includes them.
    const std::string whole = "source.vornelik.repairEncoding: Repair the file's encoding (UTF-8 read as windows-1251): " +
                              Misread("Привет") + " -> Привет; " + Misread("Мир") + " -> Мир;";
    EXPECT_EQ(Actions(text, Misread("Привет"), {}),
              (std::vector<std::string>{"quickfix: Read this text as UTF-8 [preferred]: " + Misread("Привет") + " -> Привет;",
                                        whole}));
    // Kinds are hierarchical: "source" also admits "source.vornelik.repairEncoding", while
    // "quickfix" leaves only the fix at the caret.
    EXPECT_EQ(Actions(text, Misread("Привет"), {"source"}), (std::vector<std::string>{whole}));
    EXPECT_EQ(Actions(text, Misread("Привет"), {"quickfix"}).size(), 1U);
    // A clean file offers nothing to repair.
    EXPECT_TRUE(Actions("-- Привет\n", "Привет", {}).empty());
    // The server's own list of actions holds them.
    const lsp::ScriptAnalysis analysis = lsp::AnalyseScript(text, {});
    // The request carries no diagnostics, so the source action has to come from the analysis
    // itself.
    lsp::ActionRequest request;
    request.Only = {"source.vornelik.repairEncoding"};
    const std::vector<lsp::CodeAction> listed = lsp::CodeActions(analysis, text, request);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].Edits.size(), 2U);
}

}  // namespace
