// FormDescription: the parser of stored form descriptions (object Name: Class / Prop = value / end).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a piece of the description starts, counted from 1, for error messages.
struct TextPosition {
    int Line = 0;
    int Column = 0;
};

struct PropertyValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind Type = Kind::Integer;
    long long Integer = 0;
    std::string Text;               // UTF-8 string, or the identifier
    std::vector<std::string> Items; // a set's identifiers, in order
};

struct PropertyDescription {
    std::string Name;  // may be dotted, e.g. Font.Height
    PropertyValue Value;
    TextPosition Where;
};

struct ObjectDescription {
    std::string Name;
    std::string ClassName;
    std::vector<PropertyDescription> Properties;
    std::vector<ObjectDescription> Children;
    TextPosition Where;
};

// Reads one root object. Strings are in single quotes, a doubled quote
// standing for one, and may be joined with #nn character codes ('a'#13#10'b');
// sets are [a, b]; comments are not part of the format. Throws EReadError
// naming the line and column of the first fault.
ObjectDescription ParseFormDescription(std::string_view text);

}  // namespace platform
