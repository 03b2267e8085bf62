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

}  // namespace vrt
