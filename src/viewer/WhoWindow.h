#pragma once
// The window of the pages that mark one cell, opened from the totals: in the
// information window's frame, a heading, then a line per page (its number,
// name and department), one of them chosen.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Platform.h"
#include "storage/MarkCounts.h"

namespace vrt {

// The window's keys, in the frame's hint row.
extern const std::string_view WhoHint;

// Shows the heading and the pages (at least one), nine lines at a time, the
// line of page shownPage chosen (or of the first page listed after it; the
// first line for 0): a line each, its number right-aligned in five columns or
// more, its name, and as much of its department as fits. Up and Down choose
// the line above or below, Page Up and Page Down (and the mouse wheel) move
// the lines and the choice by nine; the lines follow the choice. A click on a
// line chooses it, and a click on the chosen line is Enter. Enter returns
// the chosen page's number; Esc returns 0. Either way every cell under the window is
// put back as it was.
//
// Changes of the files in other windows are followed as they land: follow
// gives the heading and the pages anew, and false when the window is to
// close (the page file or the layout replaced, or no page left); the choice
// stays on the page it was on where that is still listed.
using WhoFollow = std::function<bool(std::string& heading, std::vector<MarkingPage>& pages)>;
long long ShowWhoWindow(Console& console, std::string heading, std::vector<MarkingPage> pages,
                        const WhoFollow& follow = {}, long long shownPage = 0);

}  // namespace vrt
