/*
 * Takes a file URI apart from the left: scheme, host, then the path up to a query or fragment.
 * Escapes are decoded after the split, and a step that fails gives no path.
 */
#include "lsp/FileUri.h"

#include <string>

#include "codepage/Ascii.h"

namespace lsp {

namespace {

// Gives -1 for a character that is not a hex digit, which Unescaped takes as a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = codepage::AsciiLower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text: a trailing "%4" gives -1 instead of a read past
        // the end.
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        // For "%2F" this is 2 * 16 + 15 = 47, a slash.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

#ifdef _WIN32
bool IsDrive(std::string_view path) {
    return path.size() >= 3 && path[0] == '/' && ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z')) &&
           path[2] == ':';
}
#endif

}  // namespace

std::optional<std::filesystem::path> PathOfFileUri(std::string_view uri) {
    constexpr std::string_view Scheme = "file://";
    if (uri.size() < Scheme.size() || !codepage::SameLetters(uri.substr(0, Scheme.size()), Scheme)) return std::nullopt;
    uri.remove_prefix(Scheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !codepage::SameLetters(host, "localhost")) return std::nullopt;
    // A query or a fragment is no part of a file's name.
    const std::string_view escaped = uri.substr(slash, uri.find_first_of("?#", slash) - slash);
    // Decoding after the cut keeps an escaped "%23" as a '#' in the name instead of the start of a
    // fragment.
    std::optional<std::string> path = Unescaped(escaped);
    if (!path) return std::nullopt;
#ifdef _WIN32
    // Tested on the decoded path, so "/c%3A/x" passes as well.
    if (!IsDrive(*path)) return std::nullopt;
    path->erase(0, 1);
#endif
    // UTF-8 on every system: a narrow string would be read in the Windows code page.
    return std::filesystem::path(std::u8string(path->begin(), path->end()));
}

}  // namespace lsp
