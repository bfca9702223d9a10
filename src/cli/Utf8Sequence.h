#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The length of the valid UTF-8 sequence at s[i] (1-4), with its code point in cp; 0 when the
// bytes there are not one (overlong, a surrogate, beyond U+10FFFF, cut short).
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp);
