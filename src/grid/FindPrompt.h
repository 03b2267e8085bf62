#pragma once
// The find of the page editor and the table viewer: a page by its number,
// or the next page whose name or department holds a text.

#include <cstddef>
#include <string_view>

#include "common/ScreenSize.h"
#include "console/Platform.h"
#include "storage/PageFile.h"

namespace vrt {

constexpr std::string_view FindQuestion = "Find page, number or text: ";
// The longest text typed: it stays on row 24, with the cursor after it.
constexpr std::size_t LongestFindText = ScreenColumns - FindQuestion.size() - 1;

// Asks on row 24 for a page number or a text, typed as the line entry takes
// it, and returns the page it leads to: n for a number n from 1 to
// pageCount, else the first page from the one after currentPage round to
// currentPage whose name or department holds the text, letter case ignored.
// Blanks around the text are dropped; Enter on an empty line looks for what
// the last find of this run of the program looked for. Returns 0 when Esc
// cancels, when there is nothing to look for, or when no page holds the
// text: row 25 then says so, with the error tone, until the next find. Row
// 24 is given back as it was.
long long AskForPage(Console& console, const PageFile& file, long long currentPage, long long pageCount);

}  // namespace vrt
