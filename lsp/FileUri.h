// FileUri: the local file a document's file: URI names, for what lies beside it on disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lsp {

// The path of a file: URI on this machine (host empty or localhost; its
// %XX escapes decoded as UTF-8; on Windows "/C:/x" is "C:/x"). Nothing for
// another scheme, another host, or an escape that is malformed or decodes to
// NUL: such a document has no folder of ours.
std::optional<std::filesystem::path> PathOfFileUri(std::string_view uri);

}  // namespace lsp
