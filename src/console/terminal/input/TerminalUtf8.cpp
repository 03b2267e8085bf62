/*
 * Decodes the character at the front of a buffer: the lead byte sets the length, and each byte
 * after it adds six bits.
 */
#include "console/terminal/input/TerminalUtf8.h"

namespace vrt {

namespace {

// The length of the character a lead byte starts; 0 for a byte that starts none.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

Utf8Character ScanUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = Utf8Length(lead);
    if (length == 0) return {1, false, 0};
    if (length == 1) return {1, true, lead};
    // For length 3 the mask is 0x0F: E2 82 AC goes 0x2, 0x82, 0x20AC.
    std::uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {};
        const auto next = static_cast<unsigned char>(bytes[i]);
        // The byte that broke the sequence is not counted, so the next scan can take it as a lead.
        if ((next & 0xC0) != 0x80) return {i, false, 0};
        value = value << 6 | (next & 0x3F);
    }
    // Indexed by length: E0 80 80 gives 0, below 0x800, so it is overlong.
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = value >= Smallest[length] && (value < 0xD800 || value > 0xDFFF) && value <= 0x10FFFF;
    return {length, valid, value};
}

}  // namespace vrt
