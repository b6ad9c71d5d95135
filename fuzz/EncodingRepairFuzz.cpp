// Fuzz target: the repair of a script's encodings changes nothing but the runs it claims (each
// becomes its fix's text, every other byte stays), never fails, and repairing its output again
// changes nothing; run over the script in pieces, it makes what it makes of the whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "luasource/EncodingRepair.h"
#include "luasource/ScriptRun.h"
#include "tests/support/GatheredRun.h"

namespace {

using codepage::Encoding;
using luasource::Finding;
using luasource::RepairedText;
using luasource::RepairEncoding;
using luasource::RepairScope;

// The input with each claimed run replaced by its fix and every other byte
// copied; fixes must come in order and never overlap.
std::string Claimed(std::string_view input, const RepairedText& repaired) {
    std::string expected;
    std::size_t copied = 0;
    for (const Finding& finding : repaired.Findings) {
        fuzz::Require(finding.Where.Offset >= copied && finding.Where.Offset + finding.Length <= input.size(),
                      "findings in order, inside the input");
        fuzz::Require(finding.End.Offset == finding.Where.Offset + finding.Length, "a finding ends where it says");
        if (!finding.Fix) continue;
        fuzz::Require(finding.Fix->Begin.Offset == finding.Where.Offset &&
                          finding.Fix->End.Offset == finding.End.Offset,
                      "a fix covers its finding");
        expected.append(input.substr(copied, finding.Where.Offset - copied));
        expected.append(finding.Fix->Text);
        copied = finding.End.Offset;
    }
    expected.append(input.substr(copied));
    return expected;
}

bool SameFindings(const std::vector<Finding>& a, const std::vector<Finding>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool same = a[i].Kind == b[i].Kind && a[i].Where.Line == b[i].Where.Line &&
                          a[i].Where.Column == b[i].Where.Column && a[i].Where.Offset == b[i].Where.Offset &&
                          a[i].End.Column == b[i].End.Column && a[i].Length == b[i].Length &&
                          a[i].Message == b[i].Message && a[i].Fix.has_value() == b[i].Fix.has_value() &&
                          (!a[i].Fix || a[i].Fix->Text == b[i].Fix->Text);
        if (!same) return false;
    }
    return true;
}

// The repair as a run over the input in pieces of size bytes: surveyed, then fed.
GatheredRun InPieces(std::string_view input, RepairScope scope, std::optional<Encoding> to, std::size_t size) {
    luasource::RunSettings settings;
    settings.Repair = true;
    settings.Scope = scope;
    settings.RepairTo = to;
    GatheredRun gathered;
    luasource::ScriptRun run(settings, gathered);
    for (std::size_t at = 0; at < input.size(); at += size) run.Survey(input.substr(at, size));
    for (std::size_t at = 0; at < input.size(); at += size) run.Feed(input.substr(at, size));
    run.Finish();
    return gathered;
}

}  // namespace

// The first byte chooses: bit 0 a plain text rather than a Lua script;
// bits 1-2 the encoding asked for (none, UTF-8, windows-1251); bits 3-7 the size of the pieces less one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const RepairScope scope = (data[0] & 1) != 0 ? RepairScope::PlainText : RepairScope::LuaScript;
    std::optional<Encoding> to;
    if ((data[0] & 6) == 2) to = Encoding::Utf8;
    if ((data[0] & 6) == 4) to = Encoding::Cp1251;

    const RepairedText repaired = RepairEncoding(input, scope, to);
    // In the encoding most runs are in, every change is a claimed repair;
    // asked for another, the rest is transcoded as well.
    if (!to) fuzz::Require(repaired.Text == Claimed(input, repaired), "nothing changes outside the claimed runs",
                           fuzz::Shown(input) + "\nbecame " + fuzz::Shown(repaired.Text));
    const GatheredRun pieces = InPieces(input, scope, to, static_cast<std::size_t>(data[0] >> 3) + 1);
    fuzz::Require(pieces.Text == repaired.Text && SameFindings(pieces.Findings, repaired.Findings),
                  "in pieces, the repair makes what it makes of the whole", fuzz::Shown(input));
    const RepairedText again = RepairEncoding(repaired.Text, scope, repaired.To);
    fuzz::Require(again.Text == repaired.Text, "repairing a repaired text changes nothing",
                  fuzz::Shown(input) + "\nbecame " + fuzz::Shown(repaired.Text) + "\nthen " + fuzz::Shown(again.Text));
    return 0;
}
