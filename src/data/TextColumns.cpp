/*
 * Takes a text's width as the number of bytes that begin a UTF-8 character, and pads by that
 * width.
 */
#include "data/TextColumns.h"

#include <algorithm>

namespace vrt {

std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

void Pad(std::string& line, const std::string& text, std::size_t width, bool right) {
    // The min stops the unsigned subtraction from wrapping: a text wider than width gets no blanks
    // and is not cut.
    const std::string blanks(width - std::min(width, Width(text)), ' ');
    line += right ? blanks + text : text + blanks;
}

}  // namespace vrt
