#pragma once
// Key values: "" for no key, one byte for a key with a character code, and
// the byte 0 followed by a code letter for an extended key.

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
inline const std::string KeyF1{'\0', ';'};
inline const std::string KeyF5{'\0', '?'};
inline const std::string KeyEnter{'\r'};
inline const std::string KeyEsc{'\x1b'};
inline const std::string KeyTab{'\t'};
inline const std::string KeyBackspace{'\b'};

inline bool IsExtendedKey(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

}  // namespace vrt
