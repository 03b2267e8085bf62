#pragma once
// A page's marks as a small picture for the report: an SVG of one unit per
// cell, each run of marks along a row one rectangle of its path.

#include <string>
#include <string_view>

namespace vrt {

// The id of the pattern that draws the cells' lines; PageGridPattern defines
// it once for every grid of the document.
constexpr const char* GridPatternId = "cell-lines";
std::string PageGridPattern();
// Appends the SVG of the record's marks; label is its text for readers that
// do not see it (already HTML).
void AppendPageGrid(std::string& html, std::string_view record, int rows, int columns, const std::string& label);

}  // namespace vrt
