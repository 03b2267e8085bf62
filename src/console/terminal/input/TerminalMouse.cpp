/*
 * Turns the numbers of one mouse report into a key. Reports that stand for no key leave early with
 * NoKey; the rest fill a MouseEvent that MouseKey encodes.
 */
#include "console/terminal/input/TerminalMouse.h"

#include <algorithm>

#include "console/Keys.h"

namespace vrt {

namespace {

constexpr int ButtonBits = 3;
constexpr int LeftButton = 0;
constexpr int MiddleButton = 1;
constexpr int Released = 3;
constexpr int Motion = 32;
constexpr int Wheel = 64;
constexpr int MoreButtons = 128;
constexpr int LargestPlace = 255;

}  // namespace

std::string MouseReportKey(int button, int column, int row, bool released) {
    // Motions must go here: 35 is 32 + 3 and would otherwise pass below as a release.
    if (button < 0 || column < 1 || row < 1 || (button & (Motion | MoreButtons)) != 0) return NoKey;
    MouseEvent event;
    event.row = std::min(row, LargestPlace);
    event.column = std::min(column, LargestPlace);
    const int pressed = button & ButtonBits;
    if ((button & Wheel) != 0) {
        // The wheel's buttons 4 and 5; 6 and 7 turn it sideways.
        if (released || (pressed != LeftButton && pressed != MiddleButton)) return NoKey;
        // 65 is 64 + 1, the wheel turned down; 68 still counts as up, since no mask covers the
        // modifier bit 4.
        event.action = pressed == LeftButton ? MouseAction::WheelUp : MouseAction::WheelDown;
    } else if (pressed == Released) {
        event.action = MouseAction::Release;
    } else if (pressed == LeftButton) {
        event.action = released ? MouseAction::Release : MouseAction::Press;
    } else {
        return NoKey;
    }
    return MouseKey(event);
}

}  // namespace vrt
