// ScriptEscaper: a Lua script with every string literal escaped, so that its strings are printable ASCII.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "luasource/internal/ScriptTranscoder.h"

namespace luasource {

// In each string literal, every character whose bytes in Strings are not
// printable ASCII, and every raw control byte but tab, becomes \ddd of each
// byte; a long-bracket string that needs it becomes a quoted string with the
// same value, ending on the same line.
class ScriptEscaper : public ScriptTranscoder {
public:
    using ScriptTranscoder::ScriptTranscoder;

protected:
    void Text(Region where, std::string_view text) override;
    void LineBreak(Region where, std::string_view text) override;
    void Open(Region where, std::string_view delimiter) override;
    void Close(Region where, std::string_view delimiter) override;
    void SkippedBreak(std::string_view text) override;
    void Escape(const LuaEscape& escape) override;

    // The first character of a literal that escaping changes, once per literal.
    virtual void Changes(const char*, std::size_t, char32_t) {}
    // Plain strings (LexerSink::PlainString), which escaping leaves as they
    // stand: one is written as its events would write it.
    bool TakesPlainLiterals() const { return true; }
    void PlainLiteral(std::string_view literal) {
        literalChanged_ = false;
        EndCodeRun();
        out_.Append(literal);
    }
    // Forgets a literal left open, so that nothing of it reaches the next one.
    void DropOpenLiteral() { longBody_.clear(); }

private:
    void ShortStringText(std::string_view text);
    void LongStringText(std::string_view text);
    void CloseLongString(std::string_view delimiter);
    void AppendEscaped(const char* p, std::size_t length, char32_t code);
    void FirstChange(const char* at, std::size_t length, char32_t code);

    bool literalChanged_ = false;
    // A long-bracket string is held until it closes, to know whether it must change.
    std::string longOpen_;
    std::string longSkipped_;
    char beforeLong_ = '\0';  // the byte written just before the bracket opened
    std::string longBody_;
    bool longNeedsEscape_ = false;
};

}  // namespace luasource
