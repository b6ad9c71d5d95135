#include "cli/ReportedText.h"

#include "codepage/Ascii.h"
#include "codepage/Cp1251.h"
#include "codepage/Unicode.h"
#include "codepage/Utf8Walk.h"

namespace cli {

namespace {

// Calls other(utf8, bytes) for each run of bytes that makes no UTF-8
// character, and copies the runs between them whole: a check may report a
// finding in every literal of a large script, and nearly every text is
// valid already.
template <typename Other>
std::string KeptUtf8(std::string_view text, Other other) {
    std::string utf8;
    utf8.reserve(text.size());
    std::size_t kept = 0;  // where the run not yet copied starts
    for (std::size_t i = codepage::AsciiPrefix(text); i < text.size();) {
        const codepage::Utf8Step step = codepage::ReadUtf8(text, i, codepage::InvalidUtf8::MaximalSubpart);
        if (!step.Valid) {
            utf8.append(text.substr(kept, i - kept));
            other(utf8, text.substr(i, step.Length));
            kept = i + step.Length;
        }
        i += step.Length;
    }
    utf8.append(text.substr(kept));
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
