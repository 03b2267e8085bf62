#pragma once
// The size of the text screen, which the file formats are measured against
// too (a row title and a column must fit in its width).

namespace vrt {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;
constexpr int ScrollingRows = 24;  // rows 1 to 24 scroll; row 25 never does

}  // namespace vrt
