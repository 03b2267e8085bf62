#pragma once
// A database's layout as a text to edit, and such a text read back as the
// change it asks for.
//
//   # vrt layout of AVAIL.VRT ... (comment lines)
//   row-title-width 9
//   column-width 4
//   row 1 MONDAY
//   row - HOLIDAY
//   column 1 7
//
// A row or column line is its number in the layout the text was made from
// (its marks go with it) or - for a new empty one, one blank, and its title:
// the rest of the line, the blanks at its end left out. The lines' order is
// the new order; an old number on no line is removed. Lines starting with #
// and empty lines are passed over; the text is UTF-8. row-title-width is
// the longest row title, column-width as the layout holds it
// (LayoutChecks.h).

#include <string>
#include <string_view>
#include <vector>

#include "data/layout/LayoutPlan.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

std::string LayoutText(const DatabaseLayout& layout);

// The change that text asks of the layout old; problems gets every line that
// cannot be read ("line 9: row 2 is on line 7 too"), or a title that code
// page 437 cannot hold, each line that could not be read left out. A title
// that shows as before keeps the bytes it had (its blanks at the end too).
// The plan is not checked (LayoutChecks.h).
LayoutPlan PlanFromText(const DatabaseLayout& old, std::string_view text, std::vector<std::string>& problems);

}  // namespace vrt
