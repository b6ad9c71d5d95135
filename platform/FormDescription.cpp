/*
 * Turns the text of a form description into a tree of objects, properties and values by recursive
 * descent. One cursor, with its line and column, is shared by the parsing methods; each starts at
 * the first character of its piece and leaves the cursor just behind it, so callers skip the white
 * space between pieces. The first fault throws EReadError and the half-built tree is dropped. Only
 * the form of the text is checked here: whether a class or property exists is left to the code
 * that applies the tree.
 */
#include "platform/FormDescription.h"

#include <cctype>
#include <limits>

#include "codepage/Unicode.h"
#include "platform/Exceptions.h"

namespace platform {
namespace {

// The cast is needed because isalpha is undefined for a negative char, and the bytes of non-ASCII
// UTF-8 letters can be negative.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ObjectDescription ParseRoot() {
        SkipSpace();
        ObjectDescription root = ParseObject();
        SkipSpace();
        if (!AtEnd()) Fail("text after the final end");
        return root;
    }

private:
    // Objects are read by recursion, and a tree is freed by it too: a
    // limit far above any form keeps a long run of nested objects from
    // overflowing the stack.
    static constexpr int MaxDepth = 64;

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
    int depth_ = 0;

    bool AtEnd() const { return pos_ >= text_.size(); }
    // At the end this gives '\0', which matches no expected character, so callers can test Peek
    // without asking AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    TextPosition Here() const { return {line_, column_}; }

    // Must not be called at the end of the text. Columns count bytes, so a two-byte UTF-8 letter
    // moves the column by two.
    void Advance() {
        if (text_[pos_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++pos_;
    }

    [[noreturn]] void Fail(const std::string& what) const { Fail(what, Here()); }
    [[noreturn]] static void Fail(const std::string& what, TextPosition where) {
        throw EReadError("Form description, line " + std::to_string(where.Line) + ", column " +
                         std::to_string(where.Column) + ": " + what);
    }

    // Line breaks may be LF or CR LF; a resource compiled on Windows keeps either.
    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) Advance();
    }

    std::string Identifier() {
        if (!IsIdentStart(Peek())) Fail("identifier expected");
        const std::size_t start = pos_;
        while (!AtEnd() && IsIdentChar(Peek())) Advance();
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string DottedName() {
        std::string name = Identifier();
        while (Peek() == '.') {
            Advance();
            name += '.';
            name += Identifier();
        }
        return name;
    }

    void Expect(char c) {
        if (Peek() != c) Fail(std::string("'") + c + "' expected");
        Advance();
    }

    // "object" and "end" are keywords only where a property name could stand.
    bool AtKeyword(std::string_view word) const {
        // The character behind the word must not continue an identifier: "end" does not match in
        // "endless". The end of the text also ends the word.
        if (text_.substr(pos_, word.size()) != word) return false;
        const std::size_t after = pos_ + word.size();
        return after >= text_.size() || !IsIdentChar(text_[after]);
    }

    ObjectDescription ParseObject() {
        ObjectDescription object;
        object.Where = Here();
        if (!AtKeyword("object")) Fail("'object' expected");
        // The root is read at depth 0, so 64 levels pass and the 65th is refused.
        if (depth_ == MaxDepth) Fail("objects nested too deeply");
        for (int i = 0; i < 6; ++i) Advance();
        SkipSpace();
        object.Name = Identifier();
        SkipSpace();
        Expect(':');
        SkipSpace();
        object.ClassName = Identifier();
        for (;;) {
            SkipSpace();
            if (AtEnd()) Fail("'end' expected for object " + object.Name);
            if (AtKeyword("end")) {
                for (int i = 0; i < 3; ++i) Advance();
                return object;
            }
            if (AtKeyword("object")) {
                ++depth_;
                object.Children.push_back(ParseObject());
                --depth_;
            } else {
                object.Properties.push_back(ParseProperty());
            }
        }
    }

    PropertyDescription ParseProperty() {
        PropertyDescription property;
        property.Where = Here();
        property.Name = DottedName();
        SkipSpace();
        Expect('=');
        SkipSpace();
        property.Value = ParseValue();
        return property;
    }

    PropertyValue ParseValue() {
        PropertyValue value;
        const char c = Peek();
        if (c == '-' || IsDigit(c)) {
            value.Type = PropertyValue::Kind::Integer;
            value.Integer = ParseInteger();
        } else if (c == '\'' || c == '#') {
            value.Type = PropertyValue::Kind::String;
            value.Text = ParseString();
        } else if (c == '[') {
            value.Type = PropertyValue::Kind::Set;
            value.Items = ParseSet();
        } else if (IsIdentStart(c)) {
            value.Type = PropertyValue::Kind::Identifier;
            value.Text = DottedName();
        } else {
            Fail("property value expected");
        }
        return value;
    }

    long long ParseInteger() {
        const TextPosition start = Here();
        const bool negative = Peek() == '-';
        if (negative) Advance();
        if (!IsDigit(Peek())) Fail("digit expected");
        long long magnitude = 0;
        // Checking after every digit keeps the next multiplication far inside long long. Both
        // signs share the limit, so 2147483647 and -2147483647 pass and -2147483648 is refused;
        // later code can narrow the result to int without loss.
        constexpr long long Limit = std::numeric_limits<int>::max();
        while (IsDigit(Peek())) {
            magnitude = magnitude * 10 + (Peek() - '0');
            if (magnitude > Limit) Fail("number out of range", start);
            Advance();
        }
        // Refuses a number that runs into letters, such as 12px, instead of splitting it in two.
        if (IsIdentChar(Peek())) Fail("digit expected");
        return negative ? -magnitude : magnitude;
    }

    // Pieces join only when they touch; white space after a closing quote or a code ends the
    // string.
    std::string ParseString() {
        std::string value;
        while (Peek() == '\'' || Peek() == '#') {
            if (Peek() == '#') {
                Advance();
                const TextPosition start = Here();
                const long long code = ParseInteger();
                // ParseInteger accepts a minus sign, so negative codes have to be refused here.
                if (code < 0 || code > 0x10FFFF) Fail("character code out of range", start);
                // A surrogate has no UTF-8 form of its own; it is shown as U+FFFD.
                const auto character = static_cast<char32_t>(code);
                codepage::AppendUtf8(value, codepage::IsSurrogate(character) ? codepage::ReplacementCharacter : character);
                continue;
            }
            Advance();
            for (;;) {
                if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("unterminated string");
                // A quote ends the piece unless another follows: in 'it''s' the first of the pair
                // is skipped and the second falls through to be added, giving it's.
                if (Peek() == '\'') {
                    Advance();
                    if (Peek() != '\'') break;
                }
                value += Peek();
                Advance();
            }
        }
        return value;
    }

    // An empty set [] is valid, but a comma must be followed by another identifier, so [a,] fails.
    std::vector<std::string> ParseSet() {
        std::vector<std::string> items;
        Expect('[');
        SkipSpace();
        if (Peek() == ']') {
            Advance();
            return items;
        }
        for (;;) {
            SkipSpace();
            items.push_back(Identifier());
            SkipSpace();
            if (Peek() == ']') {
                Advance();
                return items;
            }
            Expect(',');
        }
    }
};

}  // namespace

ObjectDescription ParseFormDescription(std::string_view text) {
    // A UTF-8 byte-order mark, as some editors write one, is not part of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The result holds its own strings, so it stays valid after text is gone.
    return Parser(text).ParseRoot();
}

}  // namespace platform
