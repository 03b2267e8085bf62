#pragma once
// Key decoding for the terminal: the bytes typed become key values of
// console/Keys.h. Pure, so that it can be tested without a terminal.
//
// Every escape sequence is taken whole: a CSI (ESC [, its parameters and
// its final byte, or ESC [ [ and a letter as the Linux console sends F1 to
// F5), an SS3 (ESC O, parameters and a letter), or ESC and one character, an
// Alt key. A sequence that stands for none of the keys below is dropped as a
// whole, so that it never reads as Esc and letters. Known are the arrows,
// Page Up and Down, Insert, Delete, Home, End, F1 to F12 and keypad Enter in
// the forms of the common terminals, and the ones the terminal's own terminfo
// entry names. Shift with an arrow and Ctrl with an arrow are keys of their
// own; any other key with a modifier is dropped. A bracketed paste is one key
// (TerminalPaste), and so is a mouse report (TerminalMouse).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/input/TerminalPaste.h"

namespace vrt {

// A sequence a terminal sends for a key, and the key value it stands for.
struct KeySequence {
    std::string bytes;
    std::string key;
};

struct DecodedInput {
    std::vector<std::string> keys;  // in the order typed; dropped ones left out
    std::size_t used = 0;           // bytes decoded; the rest begins a key not yet complete
};

// What the decoding carries from one read to the next.
struct KeyDecoder {
    // The sequences of the terminal's own entry; they come before the forms
    // of the common terminals.
    std::vector<KeySequence> terminalKeys;
    PasteUnderway paste;
};

// Decodes the bytes read so far. A sequence or UTF-8 character that the end
// cuts off is left undecoded unless `whole` says no more bytes are coming;
// then an Esc on its own (or two) is the Esc key and anything else is
// dropped. A paste whose end has not come yet is taken into the decoder's
// paste, all but a start of its end bracket; with `whole` it ends there.
DecodedInput DecodeInput(KeyDecoder& decoder, std::string_view bytes, bool whole);

// One typed character (a Unicode code point): control codes as the PC gave
// them, Enter and Backspace whichever byte the terminal sends, a character of
// code page 437 as its byte, one the code page lacks as KeyNotInCodePage;
// NUL and the C1 controls give "".
std::string DecodeCharacter(std::uint32_t character);

}  // namespace vrt
