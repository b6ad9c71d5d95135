// TomlShape: what a text asks of a TOML parser before it is given one: its size, how deep it nests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace project::internal {

// toml11 descends one call per level of [ ] and { } (a few thousand levels
// overflow the stack, and end the server that reads the file) and takes time
// that grows with the square of a dotted key's length. A project file needs
// one level and no dot outside its strings, so far more than that is refused
// first, with the line where the limit was passed.
inline constexpr std::size_t MaxProjectFileSize = 1 << 20;
inline constexpr std::size_t MaxNesting = 16;
inline constexpr std::size_t MaxDots = 64;

struct ShapeFault {
    std::size_t Line;
    std::string Reason;
};

// Nothing when the text is within the limits. Strings and comments are
// skipped as TOML reads them, so brackets and dots inside them count for nothing.
std::optional<ShapeFault> TomlShapeFault(std::string_view text);

}  // namespace project::internal
