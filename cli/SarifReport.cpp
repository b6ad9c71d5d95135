// The report as a SARIF 2.1.0 log, the form code-scanning services take: one
// run of this program, its codes as rules, each finding a result with its
// place and, where it has one, its fix.
#include <nlohmann/json.hpp>

#include "cli/FindingReport.h"
#include "cli/ReportedText.h"

namespace cli {

namespace {

using luasource::FindingKind;
using json = nlohmann::ordered_json;

// What each code is about, as a rule's one-line description; a switch, so
// that a new kind of finding does not build until it has one.
std::string_view RuleDescription(FindingKind kind) {
    switch (kind) {
    case FindingKind::NeedsEscape: return "A string literal holds characters that would be written as escapes";
    case FindingKind::NonAsciiInCode: return "A character beyond ASCII outside strings and comments";
    case FindingKind::ByteOrderMark: return "The script starts with a UTF-8 byte order mark";
    case FindingKind::NoForm: return "A character with no form in the encoding it must be written in";
    case FindingKind::InvalidUtf8:
    case FindingKind::WrongEncoding: return "Text read in an encoding it is not written in";
    case FindingKind::Syntax: return "What Lua rejects in a literal or a comment";
    case FindingKind::UnknownEscape: return "An escape that the host's Lua reads otherwise than its writer likely meant";
    case FindingKind::UnmatchedKeep: return "A keep comment without its other half";
    case FindingKind::MixedEncoding: return "A run of text stored in the other encoding of a script that holds both";
    case FindingKind::DoubleEncoding: return "Text that is UTF-8 read as windows-1251, once or more";
    case FindingKind::ReplacedText: return "Text an editor could not read and replaced with U+FFFD";
    case FindingKind::AmbiguousEncoding: return "Text that reads both ways in a script an editor has misread";
    }
    return "";
}

constexpr FindingKind LastKind = FindingKind::AmbiguousEncoding;

// Every code once, in the order of the kinds; a result names its rule by index.
json Rules() {
    json rules = json::array();
    for (int k = 0; k <= static_cast<int>(LastKind); ++k) {
        const auto kind = static_cast<FindingKind>(k);
        const std::string code(luasource::CodeOf(kind));
        bool named = false;
        for (const json& rule : rules) named |= rule["id"] == code;
        if (!named) rules.push_back({{"id", code}, {"shortDescription", {{"text", RuleDescription(kind)}}}});
    }
    return rules;
}

std::size_t RuleIndex(const json& rules, std::string_view code) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i]["id"] == code) return i;
    return 0;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The file as a URI reference: relative as given, absolute as a file: URI,
// every byte but the unreserved ones and the separators percent-encoded, so
// that any name, in any encoding, comes through exact.
std::string Uri(std::string path) {
#ifdef _WIN32
    for (char& c : path)
        if (c == '\\') c = '/';
    const bool drive = path.size() > 1 && path[1] == ':';
    std::string uri = drive ? "file:///" + path.substr(0, 2) : "";
    if (drive) path.erase(0, 2);
    else if (!path.empty() && path[0] == '/') uri = "file://";
#else
    std::string uri = !path.empty() && path[0] == '/' ? "file://" : "";
#endif
    while (path.starts_with("./")) path.erase(0, 2);  // the folder the run is in, as code scanning takes it
    constexpr char Hex[] = "0123456789ABCDEF";
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c) || c == '/') {
            uri += byte;
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 0xF];
        }
    }
    return uri;
}

// Columns as the text report counts them: characters, which in a script
// read as windows-1251 are its bytes.
json Region(const luasource::SourcePlace& begin, const luasource::SourcePlace& end, bool known) {
    json region = {{"startLine", begin.Line}, {"startColumn", begin.Column}};
    if (!known) return region;
    region["endLine"] = end.Line;
    region["endColumn"] = end.Column;
    region["byteOffset"] = begin.Offset;
    region["byteLength"] = end.Offset - begin.Offset;
    return region;
}

json Fix(const ScriptFinding& finding, const std::string& uri) {
    const luasource::Replacement& fix = *finding.Found.Fix;
    json replacement = {{"deletedRegion", Region(fix.Begin, fix.End, true)},
                        {"insertedContent", {{"text", ScriptTextAsUtf8(fix.Text, finding.Written)}}}};
    json change = {{"artifactLocation", {{"uri", uri}}}, {"replacements", json::array({replacement})}};
    return {{"artifactChanges", json::array({change})}};
}

class SarifReport : public FindingReport {
public:
    std::string Add(const ScriptFinding& finding) override {
        const luasource::Finding& found = finding.Found;
        const std::string code(luasource::CodeOf(found.Kind));
        const std::string uri = Uri(finding.File);
        json location = {{"physicalLocation",
                          {{"artifactLocation", {{"uri", uri}}}, {"region", Region(found.Where, found.End, HasEnd(found))}}}};
        json result = {{"ruleId", code},
                       {"ruleIndex", RuleIndex(rules_, code)},
                       {"level", SeverityName(found.Level)},
                       {"message", {{"text", MessageAsUtf8(found.Message)}}},
                       {"locations", json::array({location})}};
        if (found.Fix) result["fixes"] = json::array({Fix(finding, uri)});
        results_.push_back(std::move(result));
        return {};
    }

    std::string Finish() override {
        json driver = {{"name", "vornelik-encode"}, {"version", VORNELIK_VERSION}, {"rules", rules_}};
        json run = {{"tool", {{"driver", driver}}}, {"columnKind", "unicodeCodePoints"}, {"results", results_}};
        json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                    {"version", "2.1.0"},
                    {"runs", json::array({run})}};
        return log.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    }

private:
    json rules_ = Rules();
    json results_ = json::array();
};

}  // namespace

std::unique_ptr<FindingReport> MakeSarifReport() { return std::make_unique<SarifReport>(); }

}  // namespace cli
