#include "luasource/ScriptRewriter.h"

#include "luasource/internal/KeptLiterals.h"
#include "luasource/internal/ScriptChecker.h"
#include "luasource/internal/ScriptDecoder.h"
#include "luasource/internal/ScriptEscaper.h"

namespace luasource {

namespace {

std::unique_ptr<ScriptTranscoder> ModeFor(const ScriptOptions& options) {
    switch (options.Mode) {
        case ScriptMode::Decode: return std::make_unique<KeptLiterals<ScriptDecoder>>(options);
        case ScriptMode::Check: return std::make_unique<KeptLiterals<ScriptChecker>>(options);
        case ScriptMode::Encode: break;
    }
    // Encode leaves the switch for this line, as would a Mode that is no enumerator, so a rewriter
    // never holds a null mode_.
    return std::make_unique<KeptLiterals<ScriptEscaper>>(options);
}

}  // namespace

ScriptRewriter::ScriptRewriter(const ScriptOptions& options) : mode_(ModeFor(options)) {}

// Defaulted here because the header only declares ScriptTranscoder, and the unique_ptr needs the
// complete type to delete it.
ScriptRewriter::~ScriptRewriter() = default;

std::string_view ScriptRewriter::Feed(std::string_view piece) { return mode_->Feed(piece); }

std::string_view ScriptRewriter::Finish() { return mode_->Finish(); }

std::string_view ScriptRewriter::Rewrite(std::string_view script) { return mode_->Rewrite(script); }

std::vector<Finding> ScriptRewriter::TakeFindings() { return mode_->TakeFindings(); }

bool ScriptRewriter::HoldsBeyondAscii() const { return mode_->HoldsBeyondAscii(); }

void ScriptRewriter::ReadAs(codepage::Encoding from, codepage::Encoding to) { mode_->ReadAs(from, to); }

}  // namespace luasource
