/*
 * Draws the per-cell page counts over the grid's usual background. Each count is first graded
 * against the largest one, and that level picks the colour and, in blocks one column wide, the
 * shade. Wider blocks keep their first column free of digits, which is where the cursor markers
 * go.
 */
#include "grid/TotalsDrawing.h"

#include <string>

#include "grid/Notice.h"

namespace vrt {

namespace {

// Cold to hot: light blue, light cyan, yellow, light red.
constexpr int LevelColours[4] = {9, 11, 14, 12};
constexpr int IndicatorForeground = 15;
constexpr int IndicatorBackground = 1;

}  // namespace

int TotalsLevel(long long count, long long largest) {
    if (count <= 0 || largest <= 0) return 0;
    // Division rounded up: with a largest count of 8, a count of 2 gives 15 / 8 = 1 and 3 gives 19
    // / 8 = 2. The count must not exceed largest, or the level passes 4, the end of the colour and
    // shade tables.
    return static_cast<int>((4 * count + largest - 1) / largest);
}

// Level 0 has no entry; DrawTotalsGrid skips such cells before asking for a colour.
int TotalsColour(int level) { return LevelColours[level - 1]; }

std::string CountText(long long count, int width) {
    std::string digits = std::to_string(count);
    if (static_cast<int>(digits.size()) <= width) return digits;
    // 1234 in three columns becomes "99+"; in a single column only "+" remains. The text is not
    // padded here: DrawTotalsGrid fills the space before it.
    return std::string(static_cast<std::size_t>(width > 1 ? width - 1 : 0), '9') + "+";
}

int CountColumn(const DatabaseLayout& layout, int column) {
    return BlockStart(layout, column) + (layout.columnWidth > 1 ? 1 : 0);
}

int CountWidth(const DatabaseLayout& layout) { return layout.columnWidth > 1 ? layout.columnWidth - 1 : 1; }

void DrawTotalsGrid(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, const MarkCounts& totals) {
    const int width = CountWidth(layout);
    for (int row = 1; row <= layout.rowCount; ++row) {
        DrawGridRowBackground(screen, layout, shown, row);
        for (int column = shown.firstColumn; column <= shown.lastColumn; ++column) {
            const long long count = CountOf(totals, row, column);
            const int level = TotalsLevel(count, totals.largest);
            if (level == 0) continue;
            SetColour(screen, TotalsColour(level), 0);
            if (layout.columnWidth == 1) {
                MoveCursor(screen, GridScreenRow(row), CountColumn(layout, column));
                WriteText(screen, std::string(1, static_cast<char>(ShadeCharacters[level - 1])));
                continue;
            }
            // The whole block in the count's colour, its guide dots or blanks
            // before the count: neighbours of one quarter then need no change
            // of colour between them.
            const std::string text = CountText(count, width);
            const char fill = row % 2 == 0 ? static_cast<char>(GuideCharacter) : ' ';
            MoveCursor(screen, GridScreenRow(row), BlockStart(layout, column));
            // CountText returns at most columnWidth - 1 characters, so the unsigned subtraction
            // leaves at least one fill character. A count of 12 in a block of 4 on an even row
            // becomes "..12".
            WriteText(screen, std::string(static_cast<std::size_t>(layout.columnWidth) - text.size(), fill) + text);
        }
    }
    DrawNameLine(screen, layout, "TOTALS", "");
}

void DrawTotalsIndicator(Screen& screen, long long pageCount) {
    const std::string text = "Totals of " + std::to_string(pageCount) + (pageCount == 1 ? " page" : " pages");
    SetColour(screen, IndicatorForeground, IndicatorBackground);
    MoveCursor(screen, IndicatorRow, 1);
    WriteText(screen, text);
    SetColour(screen, 7, 0);
    const int after = static_cast<int>(text.size()) + 1;
    // The blanks stop at column 43: "Totals of 12 pages" ends at 18, so 25 follow. Without the
    // test, a text reaching the notice would turn a negative length into a huge unsigned one.
    if (after < NoticeColumn) WriteText(screen, std::string(static_cast<std::size_t>(NoticeColumn - after), ' '));
}

MarkerCells TotalsMarkerCells(const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow,
                              int cursorColumn) {
    if (layout.columnWidth == 1) return CursorMarkerCells(layout, shown, cursorRow, cursorColumn);
    const int start = BlockStart(layout, cursorColumn);
    const int screenRow = GridScreenRow(cursorRow);
    // A block of 4 starting at column 8 gets its markers at 8 and 12, the second being the next
    // block's gap.
    return {{screenRow, screenRow}, {start, start + layout.columnWidth}};
}

}  // namespace vrt
