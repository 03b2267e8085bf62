#pragma once
// The grid as the page editor and the table viewer draw it: the column
// titles on row 1, grid row i on screen row i + 1 with its marks, the name
// line and its labels below, and the editor's cursor markers.

#include <string>

#include "console/Platform.h"
#include "grid/GridGeometry.h"
#include "storage/PageRecord.h"

namespace vrt {

constexpr int TitleRow = 1;
constexpr int IndicatorRow = 24;
constexpr int MarkCharacter = 2;  // the face symbol of code page 437
constexpr int GuideCharacter = '.';

// The screen row of grid row.
inline int GridScreenRow(int row) { return row + 1; }
// The rows of the name line and of its labels.
inline int NameLineRow(const DatabaseLayout& layout) { return layout.rowCount + 2; }
inline int NameLabelRow(const DatabaseLayout& layout) { return layout.rowCount + 3; }
constexpr int DepartmentColumn = NameWidth + 3;

// Writes the titles of the columns shown on row 1 in light cyan. Blanking
// first clears what an earlier column screen left there; the first drawing
// on a cleared screen needs none.
void DrawColumnTitles(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, bool blanking);
// Writes every grid row of page for the columns shown, with the cells of
// block among them drawn as DrawCellBlock draws them, then its name and
// department and their labels. Reads and writes no file.
void DrawPageGrid(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, const PageRecord& page,
                  const CellBlock& block = {});
// The block's cells among the columns shown, every screen column of their
// blocks, in black on light grey over what the grid drew there: the marks
// and the guide line's dots stay, so that the block is plainly seen and its
// marks are still read.
void DrawCellBlock(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, const CellBlock& block);
// What a grid row shows under its cells: from the first block to the last
// block shown a guide line of dots on even rows (the last column blank) and
// blanks on odd ones, then blanks to the right edge. Leaves the marks' colour
// set.
void DrawGridRowBackground(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, int row);
// The name and the department in their fields below the grid (zero bytes as
// blanks), and their labels under them.
void DrawNameLine(Screen& screen, const DatabaseLayout& layout, const std::string& name, const std::string& department);
// Writes "Record n of N  page s" at row 24, column 1 in white on blue, over
// what the row held: a shorter text leaves the cells after it.
void DrawPageIndicator(Screen& screen, long long currentPage, long long pageCount, int columnScreen);
// Writes the row titles down the left edge, in white.
void DrawRowTitles(Screen& screen, const DatabaseLayout& layout);

// Where the two cursor markers of a cell stand. Beside the cell's mark when
// the blocks are wide enough; with blocks one column wide every neighbouring
// cell is a mark, so then above the cursor's column on the title row (whose
// titles the setup leaves empty at that width) and just right of the grid on
// its row.
struct MarkerCells {
    int row[2];
    int column[2];
};
MarkerCells CursorMarkerCells(const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow, int cursorColumn);
void DrawCursorMarkers(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow,
                       int cursorColumn);
// The two markers, green stars, at the cells given.
void DrawMarkerCells(Screen& screen, const MarkerCells& cells);
void EraseCursorMarkers(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow,
                        int cursorColumn);

}  // namespace vrt
