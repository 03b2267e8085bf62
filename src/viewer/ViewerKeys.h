#pragma once
// The keys of the viewer's screens as they take them: the mouse wheel is
// Page Up and Page Down.

#include <string>

#include "console/Keys.h"

namespace vrt {

inline std::string WheelAsPageKey(const std::string& key) {
    MouseEvent mouse;
    if (!ReadMouseKey(key, mouse)) return key;
    if (mouse.action == MouseAction::WheelUp) return KeyPageUp;
    if (mouse.action == MouseAction::WheelDown) return KeyPageDown;
    return key;
}

}  // namespace vrt
