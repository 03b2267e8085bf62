/*
 * Paints a page's grid on the Screen in layers, at positions worked out by the functions of
 * GridGeometry. DrawPageGrid writes each row's background, then the marks over it, then recolours
 * the selected block from the characters now on the screen, and ends with the name line. The
 * Screen's cursor and current colour are shared by all functions here, so the colour one leaves
 * set is the colour the next plain write uses. Cursor stars belong on top of a finished grid,
 * since drawing a row again overwrites those standing in it.
 */
#include "grid/GridDrawing.h"

#include <algorithm>
#include <string>

#include "common/Numbers.h"
#include "common/ScreenSize.h"

namespace vrt {

namespace {

// GridForeground is also the colour that several functions set before returning, so that later
// text does not come out in a field's or a block's colours.
constexpr int GridForeground = 7;
constexpr int MarkForeground = 14;
constexpr int TitleForeground = 11;
constexpr int LabelForeground = 15;
constexpr int FieldBackground = 1;
constexpr int MarkerForeground = 10;
constexpr int BlockForeground = 0;
constexpr int BlockBackground = 7;

// Writes in whatever colour is current, so callers set the colour first.
void WriteAt(Screen& screen, int row, int column, const std::string& text) {
    MoveCursor(screen, row, column);
    WriteText(screen, text);
}

// A count of zero or less gives an empty string. Without that check a negative count, cast to an
// unsigned size, would ask for an enormous string.
std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

}  // namespace

void DrawColumnTitles(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, bool blanking) {
    SetColour(screen, TitleForeground, 0);
    if (blanking) WriteAt(screen, TitleRow, layout.rowTitleWidth, Blanks(ScreenColumns - layout.rowTitleWidth));
    for (int column = shown.firstColumn; column <= shown.lastColumn; ++column) {
        // ShownTitle cuts a title to the block's width, so a long one cannot run into the next
        // column's block.
        WriteAt(screen, TitleRow, TitleColumn(layout, column), ShownTitle(layout, column));
    }
    if (blanking) {
        const int end = EndColumn(layout, shown);
        WriteAt(screen, TitleRow, end, Blanks(ScreenColumns - end));
    }
}

// With rowTitleWidth 10 and three columns of width 4 shown, end is 22 and blockColumns 12: an even
// row gets dots on columns 10 to 20, a blank on 21, and blanks from 22 on.
void DrawGridRowBackground(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, int row) {
    const int end = EndColumn(layout, shown);
    const int blockColumns = end - layout.rowTitleWidth;
    const int screenRow = GridScreenRow(row);
    // Blanks are written in the marks' colour: a blank shows no foreground,
    // and the terminal is then sent no change of colour between a mark and
    // the blanks around it.
    if (row % 2 == 0) {
        // The blank after the guide line clears the dot that a longer column
        // screen drawn before left in the last block's last column.
        SetColour(screen, GridForeground, 0);
        WriteAt(screen, screenRow, layout.rowTitleWidth,
                std::string(static_cast<std::size_t>(blockColumns - 1), GuideCharacter));
        SetColour(screen, MarkForeground, 0);
        WriteText(screen, " ");
    } else {
        // No guide line: the row stays blank between its marks.
        SetColour(screen, MarkForeground, 0);
        WriteAt(screen, screenRow, layout.rowTitleWidth, Blanks(blockColumns));
    }
    WriteAt(screen, screenRow, end, Blanks(ScreenColumns - end));
}

// Takes for granted that rowCells holds a string for each of the layout's rows, and that each
// string reaches at least to the last column shown.
void DrawPageGrid(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, const PageRecord& page,
                  const CellBlock& block) {
    for (int row = 1; row <= layout.rowCount; ++row) {
        // Has to come before the row's marks: it overwrites their cells, and it leaves set the
        // colour they are written in, which the loop below does not set itself.
        DrawGridRowBackground(screen, layout, shown, row);
        // The cells are indexed by the column's number in the whole layout, not by its place on
        // this column screen.
        const std::string& cells = page.rowCells[static_cast<std::size_t>(row - 1)];
        for (int column = shown.firstColumn; column <= shown.lastColumn; ++column) {
            MoveCursor(screen, GridScreenRow(row), MarkColumn(layout, column));
            const bool marked = static_cast<unsigned char>(cells[static_cast<std::size_t>(column - 1)]) == MarkedCell;
            // An unmarked cell is written too, as a blank, which clears the guide line's dot from
            // the mark's place on even rows.
            WriteText(screen, marked ? std::string(1, static_cast<char>(MarkCharacter)) : std::string(" "));
        }
    }
    // Comes after all the rows, because DrawCellBlock takes its text from the screen and would
    // otherwise pick up what stood there before.
    if (!IsEmpty(block)) DrawCellBlock(screen, layout, shown, block);
    DrawNameLine(screen, layout, page.name, page.department);
}

void DrawCellBlock(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, const CellBlock& block) {
    // The block may reach past the column screen shown. Columns 8 to 14 on a screen showing 11 to
    // 20 leave 11 to 14, and a block wholly on another column screen draws nothing.
    const int firstColumn = std::max(block.firstColumn, shown.firstColumn);
    const int lastColumn = std::min(block.lastColumn, shown.lastColumn);
    if (firstColumn > lastColumn) return;
    const int start = BlockStart(layout, firstColumn);
    const int end = BlockStart(layout, lastColumn) + layout.columnWidth;
    SetColour(screen, BlockForeground, BlockBackground);
    for (int row = std::max(block.firstRow, 1); row <= std::min(block.lastRow, layout.rowCount); ++row) {
        std::string shownCells;
        for (int column = start; column < end; ++column) {
            // The row's characters are collected first and then written back over themselves, so
            // only their colours change.
            shownCells += static_cast<char>(ReadScreenChar(screen, GridScreenRow(row), column));
        }
        WriteAt(screen, GridScreenRow(row), start, shownCells);
    }
    SetColour(screen, GridForeground, 0);
}

void DrawNameLine(Screen& screen, const DatabaseLayout& layout, const std::string& name, const std::string& department) {
    const int nameRow = NameLineRow(layout);
    SetColour(screen, LabelForeground, FieldBackground);
    WriteAt(screen, nameRow, 1, ZerosAsBlanks(FitField(name, NameWidth)));
    SetColour(screen, LabelForeground, 0);
    // The department follows from the cursor, not from a position of its own, so it lands on
    // DepartmentColumn only while the fitted name is exactly NameWidth characters long.
    WriteText(screen, "  ");
    SetColour(screen, LabelForeground, FieldBackground);
    WriteText(screen, ZerosAsBlanks(FitField(department, DepartmentWidth)));
    SetColour(screen, LabelForeground, 0);
    WriteAt(screen, NameLabelRow(layout), 2, "LAST, FIRST NAME");
    WriteAt(screen, NameLabelRow(layout), NameWidth + 4, "DEPARTMENT");
}

void DrawPageIndicator(Screen& screen, long long currentPage, long long pageCount, int columnScreen) {
    SetColour(screen, LabelForeground, FieldBackground);
    WriteAt(screen, IndicatorRow, 1,
            "Record" + FormatNumber(currentPage) + "of" + FormatNumber(pageCount) + "  page" + FormatNumber(columnScreen));
    SetColour(screen, GridForeground, 0);
}

void DrawRowTitles(Screen& screen, const DatabaseLayout& layout) {
    // The grid starts at column rowTitleWidth. A longer title from a
    // hand-edited file is cut there: written whole it would show through
    // right of the grid, or wrap onto the next rows and scroll the screen.
    const std::size_t fits = static_cast<std::size_t>(std::max(layout.rowTitleWidth - 1, 0));
    SetColour(screen, LabelForeground, 0);
    for (int row = 1; row <= layout.rowCount; ++row) {
        const std::string& title = layout.rowTitles[static_cast<std::size_t>(row - 1)];
        WriteAt(screen, GridScreenRow(row), 1, title.substr(0, fits));
    }
}

// Row 3, column 2 with rowTitleWidth 10 and columnWidth 4 has its mark at column 15 of screen row
// 4, so the stars stand at columns 14 and 16.
MarkerCells CursorMarkerCells(const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow, int cursorColumn) {
    const int mark = MarkColumn(layout, cursorColumn);
    const int screenRow = GridScreenRow(cursorRow);
    if (layout.columnWidth == 1) return {{TitleRow, screenRow}, {mark, EndColumn(layout, shown)}};
    return {{screenRow, screenRow}, {mark - 1, mark + 1}};
}

void DrawCursorMarkers(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow,
                       int cursorColumn) {
    DrawMarkerCells(screen, CursorMarkerCells(layout, shown, cursorRow, cursorColumn));
}

// Leaves the marker colour set, unlike EraseCursorMarkers.
void DrawMarkerCells(Screen& screen, const MarkerCells& cells) {
    SetColour(screen, MarkerForeground, 0);
    for (int i = 0; i < 2; ++i) WriteAt(screen, cells.row[i], cells.column[i], "*");
}

// Must be given the same cell and column screen the markers were drawn with, as their places are
// worked out again here. Blanks are written on even rows too, where the guide line ran.
void EraseCursorMarkers(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow,
                        int cursorColumn) {
    const MarkerCells cells = CursorMarkerCells(layout, shown, cursorRow, cursorColumn);
    SetColour(screen, GridForeground, 0);
    for (int i = 0; i < 2; ++i) WriteAt(screen, cells.row[i], cells.column[i], " ");
}

}  // namespace vrt
