/*
 * Gives the wording and byte forms that depend on how a Lua treats escapes: a host's name for
 * messages, the length of an escape that 5.1 takes as text, and the bytes of a code. The functions
 * share no state, and AppendLuaUtf8 checks no range, so limits are its caller's to apply.
 */
#include "luasource/internal/LuaEscapes.h"

#include "luasource/internal/LuaCharacters.h"

namespace luasource {

std::string_view LuaNamed(LuaVersion version) {
    switch (version) {
        case LuaVersion::Lua51: return "Lua 5.1";
        case LuaVersion::Lua52: return "Lua 5.2";
        case LuaVersion::Lua53: return "Lua 5.3";
        case LuaVersion::Lua54: return "Lua 5.4";
        case LuaVersion::LuaJit: return "LuaJIT";
    }
    return "Lua 5.4";
}

std::size_t EscapeReadAsText(std::string_view text, LuaVersion version) {
    if (!ReadsUnknownAsText(version) || text.size() < 2 || text[0] != '\\') return 0;
    std::size_t end = 2;
    switch (text[1]) {
        // \x4g gives 3 and a bare \x gives 2: missing digits shorten the length but do not make it
        // 0.
        case 'x':
            while (end < text.size() && end < 4 && IsHexDigit(text[end])) ++end;
            return end;
        case 'z': return end;
        case 'u':
            if (end == text.size() || text[end] != '{') return 0;
            for (++end; end < text.size() && IsHexDigit(text[end]);) ++end;
            return end < text.size() && text[end] == '}' ? end + 1 : end;
        default: return 0;
    }
}

// Continuation bytes are taken from the low end while the code is wider than
// the lead byte can still hold; each one leaves the lead a bit less room.
void AppendLuaUtf8(std::string& bytes, std::uint32_t code) {
    if (code < 0x80) {
        bytes += static_cast<char>(code);
        return;
    }
    char written[8];
    std::size_t count = 0;
    std::uint32_t leadRoom = 0x3F;
    do {
        // Filled from the back, as the low six bits come first: 0x41F stores 0x9F and leaves 0x10,
        // which fits the lead.
        written[7 - count++] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
        leadRoom >>= 1;
    } while (code > leadRoom);
    // The lead's high bits mark the length: with room 0x1F they are 0xC0, so 0x10 becomes 0xD0.
    written[7 - count++] = static_cast<char>(((~leadRoom << 1) | code) & 0xFF);
    bytes.append(written + 8 - count, count);
}

}  // namespace luasource
