#pragma once
// Mouse reports, once the program has asked for them: ESC [ < button ;
// column ; row and M for a press or m for a release (the SGR form, mode 1006),
// and ESC [ M and three bytes, each 32 more than the button, the column and
// the row (the form of the terminals that lack the other, as the Linux
// console). Both become the mouse keys of console/Keys.h.

#include <string>

namespace vrt {

// The key of a report: the button's low two bits tell the button (3: one
// released, in the older form), 4, 8 and 16 the modifiers, which do not
// matter, 32 a motion and 64 the wheel. The left button's press and release
// and the wheel turned up or down are keys; the other buttons, motions and
// a cell before row or column 1 are none (""). Rows and columns past 255,
// far off any screen the program draws, are taken as 255.
std::string MouseReportKey(int button, int column, int row, bool released);

}  // namespace vrt
