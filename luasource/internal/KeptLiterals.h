// KeptLiterals: a mode of the rewrite that leaves the literals its keep comments name as written.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage/Encoding.h"
#include "codepage/TextPlace.h"
#include "luasource/internal/KeepComments.h"
#include "luasource/internal/LuaLexer.h"
#include "luasource/ScriptOptions.h"

namespace luasource {

// Over a mode (ScriptEscaper, ScriptChecker, ScriptDecoder): each kept
// literal goes out byte for byte as it was read, untranscoded, since its
// value is what its writer wanted; the mode never sees it, so tells nothing
// of it. Keep comments can follow a literal on its line, so they are found
// before the rewrite, which needs the whole script: pieces fed one by one
// keep nothing.
template <class Mode>
class KeptLiterals : public Mode {
public:
    explicit KeptLiterals(const ScriptOptions& options) : Mode(options) {}

protected:
    // Whether the literal open now is kept.
    bool Keeping() const { return keeping_; }

    void Whole(std::string_view script) override {
        Keeps keeps = FindKeeps(script, this->options_.Encodings.From == codepage::Encoding::Utf8, this->options_.Version);
        kept_ = std::move(keeps.Literals);
        next_ = 0;
        for (Finding& finding : keeps.Unmatched) this->Tell(std::move(finding));
        Mode::Whole(script);
    }

    void Open(Region where, std::string_view delimiter) override {
        const std::size_t at = this->Lexer().OffsetOf(delimiter.data());
        while (next_ < kept_.size() && kept_[next_] < at) ++next_;
        keeping_ = next_ < kept_.size() && kept_[next_] == at;
        if (!keeping_) {
            Mode::Open(where, delimiter);
            return;
        }
        this->EndCodeRun();
        this->out_.Append(delimiter);
    }
    void Close(Region where, std::string_view delimiter) override {
        if (!keeping_) {
            Mode::Close(where, delimiter);
            return;
        }
        this->out_.Append(delimiter);
        keeping_ = false;
    }
    void Text(Region where, std::string_view text) override {
        if (keeping_) this->out_.Append(text);
        else Mode::Text(where, text);
    }
    void LineBreak(Region where, std::string_view text) override {
        if (keeping_) this->out_.Append(text);
        else Mode::LineBreak(where, text);
    }
    void SkippedBreak(std::string_view text) override {
        if (keeping_) this->out_.Append(text);
        else Mode::SkippedBreak(text);
    }
    void Escape(const LuaEscape& escape) override {
        if (keeping_) this->out_.Append(escape.Text);
        else Mode::Escape(escape);
    }
    // A kept literal left open is still left as written: Lua will say what it thinks of it.
    void Unfinished(std::string_view message, codepage::TextPlace start, std::size_t startOffset, const char* stop) override {
        if (!std::exchange(keeping_, false)) Mode::Unfinished(message, start, startOffset, stop);
    }

private:
    std::vector<std::size_t> kept_;  // where each kept literal begins
    std::size_t next_ = 0;
    bool keeping_ = false;
};

}  // namespace luasource
