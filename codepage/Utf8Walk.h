// Utf8Walk: a UTF-8 text a character at a time, each run of bytes that is no character taken as one policy says.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "codepage/Unicode.h"

namespace codepage {

// Where a walk resumes after bytes that make no character. Either way each
// fault is one step, shown as U+FFFD, and the walk goes on to the end.
enum class InvalidUtf8 {
    // The byte it starts at is the fault; the next is read afresh. Each
    // byte of a broken sequence is a fault of its own, so a caller can show
    // every byte (as its escape) or count them.
    EachByte,
    // The longest start of a sequence that could still have been valid is
    // one fault, and the byte that broke it is read afresh: the maximal
    // subparts, as the JSON library's writer and the browsers count them.
    MaximalSubpart,
};

// One step: a character, or a fault (Valid false, Code U+FFFD), Length bytes long.
struct Utf8Step {
    char32_t Code = 0;
    std::size_t Length = 1;
    bool Valid = true;
};

// The step at text[i], which is before the end.
inline Utf8Step ReadUtf8(std::string_view text, std::size_t i, InvalidUtf8 policy) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    if (*p < 0x80) return {*p, 1, true};
    char32_t code = 0;
    const int length = DecodeUtf8(p, text.size() - i, code);
    if (length > 0) return {code, static_cast<std::size_t>(length), true};
    if (policy == InvalidUtf8::EachByte) return {ReplacementCharacter, 1, false};
    // 0: the text ends inside the sequence, all of which is the fault.
    const std::size_t fault = length == 0 ? text.size() - i : std::max<std::size_t>(1, static_cast<std::size_t>(-length) - 1);
    return {ReplacementCharacter, fault, false};
}

// Calls visit(step, bytes) for every step of text, in order.
template <typename Visit>
void ForEachUtf8(std::string_view text, InvalidUtf8 policy, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = ReadUtf8(text, i, policy);
        visit(step, text.substr(i, step.Length));
        i += step.Length;
    }
}

}  // namespace codepage
