#include "luasource/ScriptLiterals.h"

#include <algorithm>
#include <utility>

#include "luasource/internal/ScriptReader.h"

namespace luasource {

namespace {

class Gathered : public ReadingSink {
public:
    explicit Gathered(ScriptLiterals& read) : read_(read) {}

    void Stretch(ReadStretch& stretch) override {
        for (ReadLiteral& literal : stretch.Literals) read_.Literals.push_back(std::move(literal.Literal));
        for (Finding& finding : stretch.Findings) read_.Findings.push_back(std::move(finding));
        // A begin without its end is told at the end of the script, in its place.
        if (stretch.UnmatchedBegin) {
            const auto at = std::upper_bound(read_.Findings.begin(), read_.Findings.end(), *stretch.UnmatchedBegin,
                                             [](const Finding& a, const Finding& b) { return a.Where.Offset < b.Where.Offset; });
            read_.Findings.insert(at, std::move(*stretch.UnmatchedBegin));
        }
    }

private:
    ScriptLiterals& read_;
};

}  // namespace

ScriptLiterals ReadLiterals(std::string_view script, const ScriptOptions& options) {
    ScriptLiterals read;
    Gathered gathered(read);
    ScriptReader(options, true, gathered).Read(script);
    return read;
}

}  // namespace luasource
