#pragma once
// Reading UTF-8 text one code point at a time, for the places that need characters rather
// than bytes (case mapping, glyph lookup).
#include <cstddef>
#include <string>
#include <string_view>

namespace hs {

// The code point of the sequence at `i`, stepping `i` past it. False, with `i` stepped over
// one byte, when that byte starts no valid sequence (a stray continuation byte, a sequence cut
// short by the end of the text or by a byte that does not continue it).
inline bool DecodeUtf8(std::string_view text, size_t& i, char32_t& cp) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) {
        ++i;
        return false;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += len;
    cp = c;
    return true;
}

} // namespace hs
