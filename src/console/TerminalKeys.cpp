/*
 * Turns a curses read result into the program's key strings, with the status choosing between
 * key-code and character decoding. The extra escape sequences carry curses key codes, so once
 * registered their keys take the key-code path too.
 */
#include "console/TerminalKeys.h"

#include <ncursesw/curses.h>

#include "console/Cp437.h"
#include "console/Keys.h"

namespace vrt {

namespace {

std::string DecodeKeyCode(std::uint32_t code) {
    switch (code) {
    case KEY_UP: return KeyUp;
    case KEY_DOWN: return KeyDown;
    case KEY_LEFT: return KeyLeft;
    case KEY_RIGHT: return KeyRight;
    case KEY_PPAGE: return KeyPageUp;
    case KEY_NPAGE: return KeyPageDown;
    case KEY_IC: return KeyInsert;
    case KEY_DC: return KeyDelete;
    case KEY_F(1): return KeyF1;
    case KEY_F(5): return KeyF5;
    case KEY_ENTER: return KeyEnter;
    case KEY_BACKSPACE: return KeyBackspace;
    default: return NoKey;
    }
}

std::string DecodeCharacter(std::uint32_t character) {
    switch (character) {
    case '\r':
    case '\n': return KeyEnter;
    case 127:
    case '\b': return KeyBackspace;
    default: break;
    }
    // Control characters come as the PC gave them (Tab 9, Esc 27, Ctrl+A 1);
    // a NUL would start an extended key, so it is dropped.
    if (character == 0) return NoKey;
    // Enter and Backspace were taken above, so Ctrl+H, Ctrl+J and Ctrl+M do not get here as
    // control characters.
    if (character < 32) return std::string(1, static_cast<char>(character));
    const int code = UnicodeToCp437(static_cast<char32_t>(character));
    if (code < 0) return NoKey;
    // Codes from 128 up may be negative as a char; convert through unsigned char to get the number
    // back.
    return std::string(1, static_cast<char>(code));
}

}  // namespace

std::string DecodeKey(int status, std::uint32_t value) {
    // The status must decide, since the values overlap: 259 is KEY_UP as a key code but U+0103 as
    // a character.
    if (status == KEY_CODE_YES) return DecodeKeyCode(value);
    if (status == OK) return DecodeCharacter(value);
    return NoKey;
}

const std::vector<KeySequence>& ExtraKeySequences() {
    // Built once, on the first call. Each key code listed needs a case in DecodeKeyCode, or its
    // key is dropped.
    static const std::vector<KeySequence> sequences{
        {"\033OP", KEY_F(1)},    {"\033[[A", KEY_F(1)},   {"\033[11~", KEY_F(1)},
        {"\033[15~", KEY_F(5)},  {"\033[[E", KEY_F(5)},
        {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
        {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},  {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},
        {"\033OM", KEY_ENTER},
    };
    return sequences;
}

}  // namespace vrt
