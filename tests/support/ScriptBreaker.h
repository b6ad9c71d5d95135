// ScriptBreaker: a clean script broken by program the ways editors break them: mixed lines, double encoding, U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp1251.h"
#include "codepage/Misreading.h"
#include "codepage/TextFault.h"
#include "codepage/Utf8Walk.h"

namespace breaker {

// The lines of a text, each with its break (LF, CR, CR LF or LF CR, as Lua
// counts them); joined they are the text.
inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != text[i]) ++i;
        lines.emplace_back(text.substr(begin, i + 1 - begin));
        begin = i + 1;
    }
    if (begin < text.size()) lines.emplace_back(text.substr(begin));
    return lines;
}

inline bool BeyondAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// The script in windows-1251, when every character has a form there.
inline bool Cp1251Form(std::string_view utf8, std::string& cp1251) {
    try {
        cp1251 = codepage::Utf8ToCp1251(utf8);
        return true;
    } catch (const codepage::TextFault&) {
        return false;
    }
}

// A UTF-8 script edited in an editor set to windows-1251: the lines whose
// bit is set (counting only lines beyond ASCII) are the ones typed there.
inline std::string Mixed(const std::vector<std::string>& utf8Lines, std::uint64_t cp1251Lines) {
    std::string mixed;
    int counted = 0;
    for (const std::string& line : utf8Lines) {
        if (!BeyondAscii(line)) {
            mixed += line;
            continue;
        }
        const bool typed = counted < 64 && ((cp1251Lines >> counted) & 1U) != 0;
        ++counted;
        mixed += typed ? codepage::Utf8ToCp1251(line) : line;
    }
    return mixed;
}

// A UTF-8 script read as windows-1251 and saved as UTF-8, times times.
inline std::string DoublyEncoded(std::string text, int times) {
    for (int i = 0; i < times; ++i) text = codepage::MisreadAsCp1251(text);
    return text;
}

// The same by an editor that shows 0x98, the byte windows-1251 leaves
// empty, as U+FFFD (VS Code does), at each of the times: И, D0 98, becomes
// Р and U+FFFD, ‘, E2 80 98, вЂ and U+FFFD.
inline std::string DoublyEncodedShowingEmptyAsReplacement(std::string text, int times = 1) {
    const std::string shownAsEmpty = "\xC2\x98";  // U+0098, as our table reads 0x98
    for (int i = 0; i < times; ++i) {
        const std::string misread = DoublyEncoded(std::move(text), 1);
        text.clear();
        for (std::size_t at = 0; at < misread.size();) {
            if (misread.compare(at, shownAsEmpty.size(), shownAsEmpty) == 0) {
                text += codepage::ReplacementUtf8;
                at += shownAsEmpty.size();
            } else {
                text += misread[at++];
            }
        }
    }
    return text;
}

// A windows-1251 script read as UTF-8 and saved: each stretch of bytes that
// is no character (each maximal subpart, as browsers' and VS Code's decoders
// take it) becomes U+FFFD.
inline std::string Replaced(std::string_view cp1251) {
    std::string replaced;
    codepage::ForEachUtf8(cp1251, codepage::InvalidUtf8::MaximalSubpart,
                          [&](codepage::Utf8Step step, std::string_view bytes) {
                              if (step.Valid) {
                                  replaced.append(bytes);
                              } else {
                                  replaced.append(codepage::ReplacementUtf8);
                              }
                          });
    return replaced;
}

}  // namespace breaker
