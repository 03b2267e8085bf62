#include "viewer/TotalsScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/Keyboard.h"
#include "console/Keys.h"
#include "grid/GridDrawing.h"
#include "grid/TotalsDrawing.h"
#include "info/InformationWindow.h"
#include "storage/MarkCounts.h"
#include "storage/PageRecord.h"
#include "viewer/LayoutCheck.h"
#include "viewer/ViewerKeys.h"
#include "viewer/WhoWindow.h"

namespace vrt {

namespace {

constexpr int HelpRow = 21;

// Rows 21 to 23 in black on grey, as the viewer's own help.
void DrawTotalsHelp(Screen& screen) {
    const char* const lines[] = {
        " Totals: how many pages mark each cell. Move the cursor with the arrow keys.",
        " Press [Enter] to list the pages that mark the cell under the cursor.",
        " Press [F6] or [Esc] to go back to the page.    [F1] for Information.",
    };
    SetColour(screen, 0, 7);
    for (int n = 0; n < 3; ++n) {
        std::string line = lines[n];
        line.resize(ScreenColumns, ' ');
        MoveCursor(screen, HelpRow + n, 1);
        WriteText(screen, line);
    }
    SetColour(screen, 7, 0);
}

// Puts back every cell that differs from before, in its colours, blink
// included, and the colours that were current.
void RestoreScreen(Screen& screen, const Screen& before) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const Cell& cell = CellAt(before, row, column);
            if (CellAt(screen, row, column) == cell) continue;
            MoveCursor(screen, row, column);
            // The low four bits are the foreground, the next three the background, and the top bit
            // is blink, which SetColour takes as 16 added to the foreground. So 0x9F gives 15 + 16
            // = 31 on background 1.
            SetColour(screen, (cell.attribute & 15) + (cell.attribute >= 128 ? 16 : 0), (cell.attribute >> 4) & 7);
            WriteText(screen, std::string(1, static_cast<char>(cell.code)));
        }
    }
    SetColour(screen, before.foreground, before.background);
}

// A title as the heading names it: blanks around it dropped, or the word and
// the number when it has none.
std::string Named(const std::string& title, const char* word, int number) {
    // Zero bytes become blanks first, so a title of nothing but zeros counts as having none. "  AB
    // " has its first letter at 2 and its last at 3, which leaves 3 - 2 + 1 = 2 characters.
    std::string text = ZerosAsBlanks(title);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string(word) + " " + std::to_string(number);
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Row and column count from 1, the title lists from 0.
std::string WhoHeading(const DatabaseLayout& layout, long long count, int row, int column) {
    return " " + std::to_string(count) + (count == 1 ? " page marks " : " pages mark ") +
           Named(layout.rowTitles[static_cast<std::size_t>(row - 1)], "row", row) + " / " +
           Named(layout.columnTitles[static_cast<std::size_t>(column - 1)], "column", column);
}

// Blanks where the cursor's markers stand: a redrawing of the totals does
// not reach every cell they may stand on (the last column, right of a full
// grid).
void EraseMarkers(Screen& screen, const DatabaseLayout& layout, const TotalsCursor& cursor) {
    // The column screen is worked out from the cursor passed in, so this must run while the cursor
    // still holds the place where the markers were drawn.
    const ColumnScreen shown = ScreenOfColumn(layout, cursor.column);
    const MarkerCells cells = TotalsMarkerCells(layout, shown, cursor.row, cursor.column);
    SetColour(screen, 7, 0);
    for (int i = 0; i < 2; ++i) {
        MoveCursor(screen, cells.row[i], cells.column[i]);
        WriteText(screen, " ");
    }
}

void DrawTotals(Screen& screen, const DatabaseLayout& layout, const MarkCounts& totals, const TotalsCursor& cursor) {
    const ColumnScreen shown = ScreenOfColumn(layout, cursor.column);
    DrawColumnTitles(screen, layout, shown, true);
    DrawTotalsGrid(screen, layout, shown, totals);
    // Drawn last, since the grid's own drawing may cover cells the markers stand on.
    DrawMarkerCells(screen, TotalsMarkerCells(layout, shown, cursor.row, cursor.column));
}

bool SameCounts(const MarkCounts& a, const MarkCounts& b) {
    return a.pageCount == b.pageCount && a.counts == b.counts;
}

// What a change of the files elsewhere means for the totals shown.
enum class TotalsNow { Same, Recounted, PageFileReplaced, OtherLayout };

// The files checked as the viewer checks them, then the pages counted again;
// the counts and the indicator are drawn only when they changed.
TotalsNow FollowChanges(Console& console, const DatabaseLayout& layout, const PageFile& pageFile, MarkCounts& totals,
                        const TotalsCursor& cursor) {
    if (PageFileReplaced(pageFile)) return TotalsNow::PageFileReplaced;
    if (LayoutReplacedElsewhere(console, layout)) return TotalsNow::OtherLayout;
    MarkCounts now = CountMarksInFile(pageFile);
    if (SameCounts(now, totals)) return TotalsNow::Same;
    if (now.pageCount != totals.pageCount) DrawTotalsIndicator(console.screen, now.pageCount);
    totals = std::move(now);
    DrawTotals(console.screen, layout, totals, cursor);
    return TotalsNow::Recounted;
}

}  // namespace

TotalsExit ShowTotalsScreen(Console& console, const DatabaseLayout& layout, const PageFile& pageFile,
                            TotalsCursor cursor, long long listedPage) {
    Screen& screen = console.screen;
    const Screen before = screen;
    MarkCounts totals = CountMarksInFile(pageFile);
    cursor.row = std::clamp(cursor.row, 1, layout.rowCount);
    cursor.column = std::clamp(cursor.column, 1, layout.columnCount);
    const TotalsCursor listedCell = cursor;
    DrawTotalsHelp(screen);
    DrawTotalsIndicator(screen, totals.pageCount);
    DrawTotals(screen, layout, totals, cursor);
    // After a key whose window may have hidden a change: the totals follow it.
    bool checkFiles = false;
    for (;;) {
        std::string key = checkFiles ? KeyFilesChanged : WheelAsPageKey(WaitForKeyOrChange(console));
        checkFiles = false;
        MouseEvent mouse;
        if (ReadMouseKey(key, mouse)) {
            TotalsCursor clicked;
            if (mouse.action != MouseAction::Press ||
                !CellAtScreen(layout, ScreenOfColumn(layout, cursor.column), mouse.row, mouse.column, clicked.row,
                              clicked.column)) {
                continue;
            }
            EraseMarkers(screen, layout, cursor);
            cursor = clicked;
            DrawTotals(screen, layout, totals, cursor);
            key = KeyEnter;
        }
        if (key == KeyFilesChanged) {
            const TotalsNow now = FollowChanges(console, layout, pageFile, totals, cursor);
            if (now == TotalsNow::OtherLayout) return {0, cursor, true};
            if (now == TotalsNow::PageFileReplaced) {
                RestoreScreen(screen, before);
                return {0, cursor, false, true};
            }
        } else if (key == KeyUp || key == KeyDown || key == KeyLeft || key == KeyRight) {
            EraseMarkers(screen, layout, cursor);
            cursor.row = std::clamp(cursor.row + (key == KeyUp ? -1 : key == KeyDown ? 1 : 0), 1, layout.rowCount);
            cursor.column =
                std::clamp(cursor.column + (key == KeyLeft ? -1 : key == KeyRight ? 1 : 0), 1, layout.columnCount);
            DrawTotals(screen, layout, totals, cursor);
        } else if (key == KeyEnter) {
            const long long count = CountOf(totals, cursor.row, cursor.column);
            // Read again for the list: another window may have changed the
            // pages since they were counted, or set the database up anew.
            if (count != 0 && LayoutReplacedElsewhere(console, layout)) return {0, cursor, true};
            const std::vector<MarkingPage> pages =
                count == 0 ? std::vector<MarkingPage>{} : PagesMarking(pageFile, cursor.row, cursor.column);
            if (pages.empty()) {
                ErrorBuzz(console);
                continue;
            }
            const std::string heading =
                WhoHeading(layout, static_cast<long long>(pages.size()), cursor.row, cursor.column);
            // The list follows the marks another window sets or clears; a
            // replaced file or layout is left to the totals to follow.
            const WhoFollow follow = [&](std::string& shownHeading, std::vector<MarkingPage>& shown) {
                if (PageFileReplaced(pageFile) || LayoutReplacedElsewhere(console, layout)) return false;
                shown = PagesMarking(pageFile, cursor.row, cursor.column);
                shownHeading = WhoHeading(layout, static_cast<long long>(shown.size()), cursor.row, cursor.column);
                return true;
            };
            const long long chosen =
                ShowWhoWindow(console, heading, pages, follow, cursor == listedCell ? listedPage : 0);
            if (chosen > 0) {
                RestoreScreen(screen, before);
                return {chosen, cursor};
            }
            checkFiles = true;
        } else if (key == KeyF1 || key == "h" || key == "H") {
            ShowInformationWindow(console);
            checkFiles = true;
        } else if (key == KeyF6 || key == KeyEsc) {
            RestoreScreen(screen, before);
            return {};
        }
    }
}

}  // namespace vrt
