#pragma once
// Bracketed pastes: what the terminal sends between ESC [ 200 ~ and
// ESC [ 201 ~, once the program has asked for that, is one key (PasteKey of
// console/Keys.h) carrying the text in code page 437, so that nothing pasted
// ever acts as the keys it holds. A long paste comes over many reads; what
// came of it so far waits in a PasteUnderway.

#include <cstddef>
#include <string>
#include <string_view>

namespace vrt {

inline constexpr std::string_view PasteStart = "\x1b[200~";
inline constexpr std::string_view PasteEnd = "\x1b[201~";
// The most of one paste that is kept, in bytes as sent: far more than any
// line or field takes. The rest is read and dropped.
inline constexpr std::size_t LongestPaste = 1 << 16;

struct PasteUnderway {
    bool open = false;     // its start has come and its end not yet
    bool dropped = false;  // the keys were dropped meanwhile: it ends as no key
    std::string bytes;     // as sent so far
};

struct PasteRead {
    std::size_t used = 0;  // bytes taken into the paste, its end bracket among them
    bool ended = false;
};

// Takes the bytes of an open paste up to and including its end bracket. The
// end of the bytes may cut the bracket off: its start is left for the next
// read, unless whole says that no more is coming, when the paste ends there.
PasteRead ContinuePaste(PasteUnderway& paste, std::string_view bytes, bool whole);

// A paste's text as its key carries it, from the bytes the terminal sent in
// UTF-8: each character as its code page 437 byte, control characters (line
// ends, Tab) as their own bytes, one the code page has no byte for (and one
// whose glyph is at a control code's place) as PastedNotInCodePage; NUL,
// Delete, the C1 controls and bytes that are no UTF-8 are left out.
std::string PasteText(std::string_view bytes);

}  // namespace vrt
