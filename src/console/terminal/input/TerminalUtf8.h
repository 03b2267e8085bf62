#pragma once
// UTF-8 as terminals send it: one character at a time from the bytes read.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrt {

struct Utf8Character {
    // The bytes it takes; 0 when the bytes end before it does.
    std::size_t length = 0;
    // False for bytes that make no character: a byte that starts none (taken
    // alone), a sequence broken off (up to the byte that broke it), an
    // overlong form, a surrogate or a value beyond U+10FFFF.
    bool valid = false;
    std::uint32_t value = 0;
};

// The character at the start of the bytes, which are not empty.
Utf8Character ScanUtf8(std::string_view bytes);

}  // namespace vrt
