/*
 * Gathers a bracketed paste over any number of reads, then turns its UTF-8 into code page 437.
 * ContinuePaste adds to the caller's PasteUnderway and tells how many bytes it used; PasteText
 * converts bytes without touching that state.
 */
#include "console/terminal/input/TerminalPaste.h"

#include <algorithm>

#include "console/Cp437.h"
#include "console/Keys.h"
#include "console/terminal/input/TerminalUtf8.h"

namespace vrt {

namespace {

void Keep(PasteUnderway& paste, std::string_view bytes) {
    if (paste.dropped) return;
    // The inner min keeps the unsigned subtraction from wrapping. The limit may split a character,
    // whose start PasteText then leaves out.
    paste.bytes.append(bytes.substr(0, LongestPaste - std::min(LongestPaste, paste.bytes.size())));
}

// How many bytes at the end could begin the end bracket.
std::size_t BracketStartAtEnd(std::string_view bytes) {
    // Longest match first: bytes ending in ESC [ 2 hold back 3. The caller has already looked for
    // the whole bracket, so 5 is the most.
    for (std::size_t length = std::min(bytes.size(), PasteEnd.size() - 1); length > 0; --length) {
        if (PasteEnd.substr(0, length) == bytes.substr(bytes.size() - length)) return length;
    }
    return 0;
}

char PastedByte(std::uint32_t character) {
    if (character < 32) return static_cast<char>(character);
    const int code = UnicodeToCp437(static_cast<char32_t>(character));
    // A glyph at a code below 32 would read as a control character.
    return code < 32 || code == 127 ? PastedNotInCodePage : static_cast<char>(code);
}

}  // namespace

PasteRead ContinuePaste(PasteUnderway& paste, std::string_view bytes, bool whole) {
    if (const std::size_t end = bytes.find(PasteEnd); end != std::string_view::npos) {
        Keep(paste, bytes.substr(0, end));
        return {end + PasteEnd.size(), true};
    }
    const std::size_t taken = whole ? bytes.size() : bytes.size() - BracketStartAtEnd(bytes);
    Keep(paste, bytes.substr(0, taken));
    return {taken, whole};
}

std::string PasteText(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        const Utf8Character character = ScanUtf8(bytes);
        if (character.length == 0) break;  // cut off at the end
        bytes.remove_prefix(character.length);
        const std::uint32_t value = character.value;
        if (!character.valid || value == 0 || value == 127 || (value >= 0x80 && value < 0xA0)) continue;
        text += PastedByte(value);
    }
    return text;
}

}  // namespace vrt
