#pragma once
// What a new layout must be before anything of it is written: what the
// parameter file can hold and the screens can show, as setup asks it.

#include <string>
#include <string_view>
#include <vector>

#include "storage/DatabaseLayout.h"

namespace vrt {

// row-title-width as the text, the flags and the messages give it: the
// longest row title, as setup asks it. The layout holds it with the
// RowTitleMargin after it.
constexpr int LongestRowTitleOf(int rowTitleWidth) { return rowTitleWidth - RowTitleMargin; }
constexpr int RowTitleWidthOf(int longestRowTitle) { return longestRowTitle + RowTitleMargin; }
// The most that row-title-width and column-width add up to.
constexpr int WidthsTogetherLimit = GridRightEdge - RowTitleMargin;

// A title typed in UTF-8 as the parameter file holds it, in code page 437,
// the blanks after it dropped. False, with why, when a character has no
// code page 437 form that prints.
bool TitleBytes(std::string_view typed, std::string& bytes, std::string& problem);
// A title of the file as the layout's text shows it: UTF-8, the blanks (and
// zero bytes) after it dropped.
std::string TitleText(std::string_view bytes);

// Every reason the layout cannot be written, in the order of the layout
// (the counts, the widths, then each title), the widths said as the text
// gives them; none when it can: 1 to 17 rows and 1 to 100 columns, the
// widths within setup's limits, every title within its width (a longer one
// is named with the width it needs, never cut), and no control byte in a
// title.
std::vector<std::string> LayoutProblems(const DatabaseLayout& layout);

}  // namespace vrt
