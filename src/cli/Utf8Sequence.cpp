/*
 * Decodes one UTF-8 sequence at a given index into a code point, returning its length or 0 for
 * bytes that do not form a valid sequence. s[i] is read unchecked, so i must be below s.size().
 */
#include "Utf8Sequence.h"

size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0)
        n = 2, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, min = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    // 0x7F >> n keeps the lead byte's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    // For example, C0 80 decodes to 0, below the two-byte minimum 0x80, so the overlong form is
    // rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
