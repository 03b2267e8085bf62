#include "viewer/TableViewer.h"

#include <algorithm>
#include <string>

#include "console/Keyboard.h"
#include "console/Keys.h"
#include "editor/GridDrawing.h"
#include "editor/GridGeometry.h"
#include "editor/Notice.h"
#include "info/InformationWindow.h"
#include "viewer/TextExport.h"

namespace vrt {

namespace {

constexpr int HelpRow = 21;

// Rows 21 to 23, each exactly 80 characters, written on without line breaks.
void DrawHelpLines(Screen& screen) {
    MoveCursor(screen, HelpRow, 1);
    SetColour(screen, 0, 7);
    WriteText(screen, " Use cursor keys [");
    WriteText(screen, std::string(1, '\x1b'));
    WriteText(screen, "][");
    WriteText(screen, std::string(1, '\x1a'));
    WriteText(screen, "] to move sideways and [");
    WriteText(screen, std::string(1, '\x19'));
    WriteText(screen, "][");
    WriteText(screen, std::string(1, '\x18'));
    WriteText(screen, "] down/up through database.   ");
    WriteText(screen, " Press [F5] to save database as text file VRT.TXT for word processing/printing. ");
    WriteText(screen, " Press [Esc] to Exit Viewer.     [F1] for Information.                          ");
    SetColour(screen, 7, 0);
}

void DrawPage(Screen& screen, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
              const ColumnScreen& shown, long long n) {
    ReadRecord(pageFile, n, page);
    DrawPageGrid(screen, layout, shown, page);
}

// Moves the column cursor by step, kept within the columns, and shows its
// column screen from the page in memory.
ColumnScreen MoveSideways(Screen& screen, const DatabaseLayout& layout, const PageRecord& page, int& columnCursor,
                          int step) {
    columnCursor = std::clamp(columnCursor + step, 1, layout.columnCount);
    const ColumnScreen shown = ScreenOfColumn(layout, columnCursor);
    DrawColumnTitles(screen, layout, shown, true);
    DrawPageGrid(screen, layout, shown, page);
    return shown;
}

}  // namespace

void ViewDatabase(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page) {
    Screen& screen = console.screen;
    ShowNotice(console);
    DrawHelpLines(screen);
    const long long pageCount = PageCount(FileLength(pageFile), RecordLength(layout.rowCount, layout.columnCount));
    const int perScreen = ColumnsPerScreen(layout);
    long long currentPage = 1;
    int columnCursor = 1;
    ColumnScreen shown = ScreenOfColumn(layout, columnCursor);
    DrawRowTitles(screen, layout);
    DrawColumnTitles(screen, layout, shown, false);
    DrawPage(screen, layout, pageFile, page, shown, currentPage);
    for (;;) {
        const std::string key = PollKey(console);
        DrawPageIndicator(screen, currentPage, pageCount, shown.number);
        if (key.empty()) continue;
        DiscardTypedAhead(console);
        if (key == KeyPageDown || key == KeyDown) {
            // On the last page this shows it again, as read now.
            currentPage = std::min(currentPage + 1, pageCount);
            DrawPage(screen, layout, pageFile, page, shown, currentPage);
        } else if (key == KeyPageUp || key == KeyUp) {
            if (currentPage > 1) {
                --currentPage;
                DrawPage(screen, layout, pageFile, page, shown, currentPage);
            }
        } else if (key == KeyLeft) {
            shown = MoveSideways(screen, layout, page, columnCursor, -perScreen);
        } else if (key == KeyRight) {
            shown = MoveSideways(screen, layout, page, columnCursor, perScreen);
        } else if (key == KeyF1 || key == "h" || key == "H") {  // the letter alone: Up is 0 and 'H'
            ShowInformationWindow(console);
        } else if (key == KeyF5) {
            ExportDatabaseText(console, layout, pageFile, page, pageCount, currentPage);
        } else if (key == KeyEsc) {
            return;
        }
    }
}

}  // namespace vrt
