/*
 * Decodes UTF-8 one character at a time and accepts a text only if every step yields a nonzero
 * length; an empty text passes.
 */
#include "base/showable_text.h"

#include <cstdint>

namespace morvaine {

// The text must not be empty: its first byte is read before any length check.
std::size_t showableCharacter(std::string_view text) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) return c < 0x20 || c == 0x7F ? 0 : 1;
    std::size_t length;
    std::uint32_t code;
    if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07;
    else return 0;
    if (length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs this length: C0 AF decodes to 0x2F, below 0x80, so it is
    // refused as overlong.
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isShowableText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = showableCharacter(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace morvaine
