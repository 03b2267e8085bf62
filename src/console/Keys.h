#pragma once
// Key values: "" for no key, one byte for a key with a character code, and
// the byte 0 followed by a code letter for an extended key, as the PC's
// keyboard gave them. Home, End, most function keys and Ctrl with an arrow
// are known though no screen acts on them, so that each reads as one key.

#include <string>

namespace vrt {

inline const std::string NoKey;
inline const std::string KeyUp{'\0', 'H'};
inline const std::string KeyDown{'\0', 'P'};
inline const std::string KeyLeft{'\0', 'K'};
inline const std::string KeyRight{'\0', 'M'};
inline const std::string KeyPageUp{'\0', 'I'};
inline const std::string KeyPageDown{'\0', 'Q'};
inline const std::string KeyInsert{'\0', 'R'};
inline const std::string KeyDelete{'\0', 'S'};
inline const std::string KeyHome{'\0', 'G'};
inline const std::string KeyEnd{'\0', 'O'};
inline const std::string KeyF1{'\0', ';'};
inline const std::string KeyF2{'\0', '<'};
inline const std::string KeyF3{'\0', '='};
inline const std::string KeyF4{'\0', '>'};
inline const std::string KeyF5{'\0', '?'};
inline const std::string KeyF6{'\0', '@'};
inline const std::string KeyF7{'\0', 'A'};
inline const std::string KeyF8{'\0', 'B'};
inline const std::string KeyF9{'\0', 'C'};
inline const std::string KeyF10{'\0', 'D'};
inline const std::string KeyF11{'\0', '\x85'};
inline const std::string KeyF12{'\0', '\x86'};
inline const std::string KeyCtrlUp{'\0', '\x8D'};
inline const std::string KeyCtrlDown{'\0', '\x91'};
inline const std::string KeyCtrlLeft{'\0', 's'};
inline const std::string KeyCtrlRight{'\0', 't'};
// Shift with an arrow, as terminals send it: it stretches a block of cells.
inline const std::string KeyShiftUp{'\0', '\x99'};
inline const std::string KeyShiftDown{'\0', '\x9A'};
inline const std::string KeyShiftLeft{'\0', '\x9B'};
inline const std::string KeyShiftRight{'\0', '\x9C'};
// The arrow of a Shift with an arrow, and any other key as it is: screens
// without a block take Shift with an arrow as the arrow, as on the PC.
inline std::string PlainArrow(const std::string& key) {
    if (key == KeyShiftUp) return KeyUp;
    if (key == KeyShiftDown) return KeyDown;
    if (key == KeyShiftLeft) return KeyLeft;
    if (key == KeyShiftRight) return KeyRight;
    return key;
}
inline const std::string KeyEnter{'\r'};
inline const std::string KeyEsc{'\x1b'};
inline const std::string KeyTab{'\t'};
inline const std::string KeyBackspace{'\b'};
inline const std::string KeyCtrlF{'\x06'};
inline const std::string KeyCtrlY{'\x19'};
// Reaches the program only while a screen takes it (Platform::takeSuspendKey);
// elsewhere the terminal suspends the program.
inline const std::string KeyCtrlZ{'\x1a'};
// A character typed that code page 437 has no glyph for (Ł, €): it can never
// be stored, so where text is typed it only sounds the error tone.
inline const std::string KeyNotInCodePage{'\0', '\xFF'};

// Not a key: what waitKey returns when a watched file changed
// (Platform::watchFiles). No keyboard sends it, and the decoder never makes it.
inline const std::string KeyFilesChanged{'\0', '\xFE'};

inline bool IsExtendedKey(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

// A paste: the text the terminal sent between its paste brackets, in code
// page 437, as one key, so that it never acts as the keys it holds. Only
// where text is typed is it taken, as typed characters.
inline const std::string PastePrefix{'\0', '\xFD'};
inline std::string PasteKey(const std::string& text) { return PastePrefix + text; }
inline bool IsPaste(const std::string& key) { return key.compare(0, PastePrefix.size(), PastePrefix) == 0; }
inline std::string PastedText(const std::string& key) { return IsPaste(key) ? key.substr(PastePrefix.size()) : ""; }
// In a paste's text, a character that code page 437 has no byte for: like
// KeyNotInCodePage, where text is typed it only sounds the error tone. Line
// ends and other control characters stand as their own bytes.
inline constexpr char PastedNotInCodePage = '\0';

// A mouse report, in terminals that send them: what was done, and the
// screen cell (row and column from 1) it was done on.
enum class MouseAction : char { Press = 'P', Release = 'R', WheelUp = 'U', WheelDown = 'D' };
struct MouseEvent {
    MouseAction action = MouseAction::Press;
    int row = 0;
    int column = 0;
};
inline const std::string MousePrefix{'\0', '\xFC'};
inline std::string MouseKey(const MouseEvent& event) {
    return MousePrefix + static_cast<char>(event.action) + static_cast<char>(event.row) +
           static_cast<char>(event.column);
}
inline bool ReadMouseKey(const std::string& key, MouseEvent& event) {
    if (key.size() != MousePrefix.size() + 3 || key.compare(0, MousePrefix.size(), MousePrefix) != 0) return false;
    event.action = static_cast<MouseAction>(key[2]);
    event.row = static_cast<unsigned char>(key[3]);
    event.column = static_cast<unsigned char>(key[4]);
    return true;
}

}  // namespace vrt
