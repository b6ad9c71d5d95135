// ScriptGenerator: random Lua scripts built from the lexical forms that strings and comments can take.
#pragma once

#include <random>
#include <string>
#include <vector>

// Scripts are UTF-8 text that every compiler of the chosen kind accepts.
class ScriptGenerator {
public:
    struct Kind {
        bool Modern = false;       // \x and \z escapes, which Lua 5.1 reads otherwise
        bool CodePoints = true;    // with Modern, \u{} escapes too, which Lua 5.2 refuses
        bool Cp1251Only = true;    // only characters that windows-1251 can hold
    };

    // A seed repeats its scripts only if the same calls follow in the same order, since every
    // choice draws from one engine. The standard leaves the distribution's algorithm open, so
    // another standard library may give other scripts for the same seed.
    explicit ScriptGenerator(unsigned seed) : random_(seed) {}

    std::string Script(const Kind& kind) {
        // Has to come before the first line is built, because Letters reads kind_ to choose its
        // characters.
        kind_ = kind;
        std::string script = Chance(10) ? "#!/usr/bin/env lua " + Letters(3) + "\n" : "";
        const int statements = Between(1, 12);
        for (int i = 0; i < statements; ++i) {
            const std::string statement = Statement();
            // Break may return " ; ", which does not end a line. After a line comment the next
            // statement would then become part of the comment.
            script += statement + (statement.starts_with("--") ? "\n" : Break());  // a comment ends at its line
        }
        return script;
    }

private:
    // Both ends are included, and low must not be greater than high.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        // The list must not be empty, or the upper bound would be -1. The result refers into the
        // list, so a caller that passes a temporary list must copy the string before the full
        // expression ends, as Break does by returning a value.
        return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
    }

    // The plain line feed is listed twice, so it comes up in two of seven picks.
    std::string Break() { return Pick<std::string>({"\n", "\n", "\r\n", "\r", "\n\r", "\n\n", " ; "}); }

    std::string Letters(int count) {
        static const std::vector<std::string> Cyrillic = {"А", "Я", "а", "п", "я", "Ё", "ё", "№", "«", "—", "€", "Ђ", "\u00A0"};
        static const std::vector<std::string> Wide = {"😀", "Ω", "中", "ß"};
        std::string text;
        // Counts characters, not bytes. With Cp1251Only set, Chance is not called at all, so the
        // flag also changes which random numbers the later choices get.
        for (int i = 0; i < count; ++i) text += !kind_.Cp1251Only && Chance(20) ? Pick(Wide) : Pick(Cyrillic);
        return text;
    }

    std::string Statement() {
        const std::string v = "v" + std::to_string(Between(1, 9));
        // The values 6, 7 and 8 all reach the default, so about a third of the statements are
        // comments.
        switch (Between(0, 8)) {
            case 0: return "local " + v + " = " + Literal();
            case 1: return v + " = " + Literal() + " .. " + Literal();
            case 2: return "f(" + Literal() + ", " + v + ")";
            case 3: return "f" + Literal();  // a call with a string needs no parentheses
            // The spaces matter. Without the first, "t[" before a long string "[[" would read as a
            // long bracket opened one character early, and "--2" would start a comment.
            case 4: return "t[ " + Literal() + " ] = 1 - -2";
            case 5: return "x = {[ " + Literal() + " ]=" + Literal() + "}";
            default: return Comment();
        }
    }

    std::string Literal() { return Chance(60) ? ShortString() : LongString(); }

    std::string ShortString() {
        const char quote = Chance(50) ? '"' : '\'';
        const char other = quote == '"' ? '\'' : '"';
        // A raw line break would end the string unfinished, so line breaks appear only after a
        // backslash, in all four forms. The last item puts a digit right after a letter, where a
        // decimal escape written too short would swallow it.
        std::vector<std::string> items = {
            "abc", " ", "_x1", "[[", "]]", "--", "=", "9", std::string(1, other), "\t", "\x01", "\x7F",
            "\\n", "\\t", "\\\\", "\\\"", "\\'", "\\065", "\\02", "\\255", "\\207", "\\208\\162", "\\0",
            "\\\n", "\\\r\n", "\\\r", "\\\n\r", Letters(1), Letters(2), Letters(1) + "1"};
        if (kind_.Modern) {
            items.insert(items.end(), {"\\x41", "\\xCF", "\\xD0\\xA2", "\\z  \n\t ", "\\z"});
            if (kind_.CodePoints) items.insert(items.end(), {"\\u{41F}", "\\u{7F}"});
        }
        // "\\02" takes one digit more at most ("\\029"): "\\2" and two nines would be past a byte.
        std::string text(1, quote);
        const int count = Between(0, 8);
        for (int i = 0; i < count; ++i) text += Pick(items);
        return text + quote;
    }

    // Lua 5.1 refuses "[[" inside a level-0 long bracket, so it is left out there.
    std::string LongBody(int level) {
        // Makes level + 2 equals signs and turns the two ends into brackets: level 0 gives "]]"
        // and level 2 gives "]==]".
        std::string close(static_cast<std::size_t>(level) + 2, '=');
        close.front() = close.back() = ']';
        std::vector<std::string> items = {"abc", " ", "\"", "'", "\\", "\\207", "--", "]", "]=]", "]==]", "\t",
                                          "\x01", "\n", "\r\n", "\r", "\n\r", Letters(1), Letters(3)};
        if (level > 0) items.push_back("[[");
        for (;;) {
            // Lua drops a line break that directly follows the opening bracket, so this case is
            // made more often than chance would give it.
            std::string body = Chance(30) ? Pick<std::string>({"\n", "\r\n", "\r", "\n\r"}) : "";
            const int count = Between(0, 8);
            for (int i = 0; i < count; ++i) body += Pick(items);
            // The closing bracket must appear first at the very end. Searching the body alone
            // would miss an overlap: at level 0 a body of "]" gives "]]]", where Lua closes one
            // character early and leaves a stray bracket. A rejected body is built again from
            // nothing.
            if ((body + close).find(close) == body.size()) return body;
        }
    }

    std::string LongString() {
        const int level = Between(0, 2);
        const std::string equals(static_cast<std::size_t>(level), '=');
        return "[" + equals + "[" + LongBody(level) + "]" + equals + "]";
    }

    std::string Comment() {
        switch (Between(0, 3)) {
            // The quotes and the "[[" stand inside a line comment, so they must open nothing.
            case 0: return "-- " + Letters(2) + " 'x' [[";
            // A bracket followed by a space, or by an equals sign and then a letter as in the next
            // case, opens no long bracket, so both are comments that end at their line.
            case 1: return "--[ " + Letters(1);
            case 2: return "--[=" + Letters(1);
            default: {
                const int level = Between(0, 2);
                const std::string equals(static_cast<std::size_t>(level), '=');
                return "--[" + equals + "[" + LongBody(level) + "]" + equals + "]";
            }
        }
    }

    std::mt19937 random_;
    Kind kind_;
};
