#include "cli/ReportedText.h"

#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"

namespace cli {

namespace {

// Calls other(bytes) for each run of bytes that makes no UTF-8 character, and keeps the rest.
template <typename Other>
std::string KeptUtf8(std::string_view text, Other other) {
    std::string utf8;
    utf8.reserve(text.size());
    codepage::ForEachUtf8(text, codepage::InvalidUtf8::MaximalSubpart, [&](codepage::Utf8Step step, std::string_view bytes) {
        if (step.Valid) {
            utf8 += bytes;
        } else {
            other(utf8, bytes);
        }
    });
    return utf8;
}

}  // namespace

std::string MessageAsUtf8(std::string_view message) {
    return KeptUtf8(message, [](std::string& utf8, std::string_view bytes) { codepage::AppendCp1251AsUtf8(utf8, bytes); });
}

std::string ScriptTextAsUtf8(std::string_view text, codepage::Encoding written) {
    if (written == codepage::Encoding::Cp1251) return codepage::Cp1251ToUtf8(text);
    return NameAsUtf8(text);
}

std::string NameAsUtf8(std::string_view name) {
    return KeptUtf8(name, [](std::string& utf8, std::string_view) { utf8 += codepage::ReplacementUtf8; });
}

std::string_view SeverityName(luasource::Severity level) {
    return level == luasource::Severity::Error ? "error" : "warning";
}

bool HasEnd(const luasource::Finding& finding) { return finding.End.Offset > finding.Where.Offset; }

}  // namespace cli
