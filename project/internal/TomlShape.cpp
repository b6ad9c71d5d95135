/*
 * Checks in one pass, without parsing, that a text keeps to fixed limits on size, bracket nesting
 * and dots. TomlShapeFault judges the size first; Scan then walks the characters, steps over
 * comments and strings, and returns the first breach with its line. Other faults of syntax are
 * left to the parser.
 */
#include "project/internal/TomlShape.h"

namespace project::internal {

namespace {

// Appended piece by piece: GCC 12 warns wrongly about "text" + std::string (its bug 105329).
std::string Said(const char* before, std::size_t number, const char* after) {
    std::string said = before;
    said += std::to_string(number);
    said += after;
    return said;
}

class Scan {
public:
    explicit Scan(std::string_view text) : text_(text) {}

    std::optional<ShapeFault> Run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '#') {
                SkipComment();
            } else if (c == '"' || c == '\'') {
                SkipString(c);
            } else {
                if (c == '\n') ++line_;
                // Both kinds of bracket share one depth; exactly MaxNesting open ones still pass.
                if ((c == '[' || c == '{') && ++depth_ > MaxNesting)
                    return ShapeFault{line_, Said("nested deeper than ", MaxNesting, " levels")};
                // A stray closing bracket leaves the depth at 0, as the unsigned count would wrap
                // around.
                if ((c == ']' || c == '}') && depth_ > 0) --depth_;
                if (c == '.' && ++dots_ > MaxDots)
                    return ShapeFault{line_, Said("more than ", MaxDots, " dots outside strings")};
                ++at_;
            }
        }
        return std::nullopt;
    }

private:
    void SkipComment() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }

    // A basic string ("...", """...""") has backslash escapes, a literal one
    // ('...', '''...''') none; a one-line string also ends at its line's
    // end, where the parser will find the fault.
    void SkipString(char quote) {
        const std::string triple(3, quote);
        const bool multiline = text_.substr(at_, 3) == triple;
        at_ += multiline ? 3 : 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (multiline ? text_.substr(at_, 3) == triple : c == quote) {
                at_ += multiline ? 3 : 1;
                return;
            }
            if (c == '\n') {
                // at_ stays on the line break, so that Run counts the line.
                if (!multiline) return;
                ++line_;
            }
            // Taking two characters keeps an escaped quote from ending the string. A backslash
            // before a line break takes one, so that the break is still counted.
            at_ += quote == '"' && c == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] != '\n' ? 2u : 1u;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t depth_ = 0;
    std::size_t dots_ = 0;
};

}  // namespace

std::optional<ShapeFault> TomlShapeFault(std::string_view text) {
    if (text.size() > MaxProjectFileSize)
        return ShapeFault{0, Said("larger than ", MaxProjectFileSize >> 20, " MiB, too large for a project file")};
    return Scan(text).Run();
}

}  // namespace project::internal
