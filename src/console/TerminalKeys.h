#pragma once
// Key decoding for the terminal: what curses reports (the status of get_wch
// and its value) becomes a key value of console/Keys.h. Pure, so that it can
// be tested without a terminal.

#include <cstdint>
#include <string>
#include <vector>

namespace vrt {

// status is get_wch's result: OK for a character, KEY_CODE_YES for a key
// code (KEY_UP, KEY_F(1), ...); anything else gives no key. Keys the program
// does not know, and characters code page 437 lacks, give "" too.
std::string DecodeKey(int status, std::uint32_t value);

// Sequences that terminals send for the program's keys when TERM does not
// describe them, each with the curses key code it stands for; the driver
// adds them to what terminfo gives.
struct KeySequence {
    const char* sequence;
    int keyCode;
};
const std::vector<KeySequence>& ExtraKeySequences();

}  // namespace vrt
