// JsonText: JSON written straight into text, for the one message that can be megabytes: a script's diagnostics.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lsp {

// The text as a JSON string, quotes included. Bytes that are not valid UTF-8
// are written as U+FFFD, as the JSON library's own writer does, so the
// message stays valid whatever the text holds.
void AppendJsonString(std::string& out, std::string_view text);

void AppendJsonNumber(std::string& out, std::size_t number);

}  // namespace lsp
