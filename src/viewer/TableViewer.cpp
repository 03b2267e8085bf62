#include "viewer/TableViewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/Failure.h"
#include "console/Keyboard.h"
#include "console/Keys.h"
#include "grid/FindPrompt.h"
#include "grid/GridDrawing.h"
#include "grid/GridGeometry.h"
#include "grid/Notice.h"
#include "info/InformationWindow.h"
#include "storage/journal/Journal.h"
#include "storage/journal/PageMoves.h"
#include "storage/locks/ChangeLock.h"
#include "viewer/LayoutCheck.h"
#include "viewer/TextExport.h"
#include "viewer/TotalsScreen.h"
#include "viewer/ViewerKeys.h"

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
    WriteText(screen, " Press [Esc] to Exit Viewer.     [F1] for Information.  [F3] Find  [F6] Totals  ");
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

// What the viewer knows of its page file: how many pages it has, and the
// reason the file at its name was last refused (0 when none was); and of
// the journal, how much of it has been read for other windows' page moves.
struct ViewedFile {
    long long pageCount = 1;
    int refusal = 0;
    Journal journal;
    long long journalSeen = 0;
    ~ViewedFile() { CloseJournal(journal); }
};

// Other windows' Insert and Delete since the last look move the page shown,
// so that it stays the same page; one deleted is replaced by the one that
// took its place, and row 25 says who deleted it. Read with the change lock
// shared, which the caller holds when it could be had, so that no change is
// seen half made.
void FollowPageMoves(Console& console, const PageFile& pageFile, ViewedFile& viewed, long long& currentPage) {
    Journal& journal = viewed.journal;
    struct stat status {};
    if (journal.fd < 0 || fstat(journal.fd, &status) != 0) return;
    journal.length = static_cast<long long>(status.st_size);
    // What a window killed in the middle of an entry left is cut off by the next.
    viewed.journalSeen = std::min(viewed.journalSeen, journal.length);
    const std::vector<JournalEntry> entries = EntriesFrom(journal, viewed.journalSeen, &viewed.journalSeen);
    const PageMove move = FollowPage(entries, currentPage);
    if (move.deleted) ShowNote(console, DeletedPageWords(move, pageFile.rowCount, pageFile.columnCount));
}

// The journal opened once it is there (a database never changed has none),
// and its change lock taken shared; the descriptor locked, or -1.
int TakeReadTurn(const DatabaseLayout& layout, ViewedFile& viewed) {
    if (viewed.journal.fd < 0) {
        OpenJournal(viewed.journal, layout.parameterFileName, false);
        viewed.journalSeen = 0;
    }
    if (viewed.journal.fd < 0 || TakeChangeReadLock(viewed.journal.fd) != 0) return -1;
    return viewed.journal.fd;
}

// Another window may have put a new page file in place of the open one (an
// import, or the editor inserting or deleting a page): it is opened again
// and its pages counted, the current page kept within them. A name that now
// leads to a link or to no regular file reads as an empty file; the reason
// is shown once, and goes from row 25 when a usable file is back. Returns
// whether the file was opened again.
bool FollowReplacement(Console& console, PageFile& pageFile, ViewedFile& viewed, long long& currentPage) {
    if (!PageFileReplaced(pageFile)) return false;
    const std::string name = pageFile.fileName;
    const FileResult opened = OpenPageFile(pageFile, name, pageFile.rowCount, pageFile.columnCount, PageAccess::View);
    if (!opened && opened.error != viewed.refusal) ShowRefusedFile(console, pageFile.path, opened.error);
    if (opened && viewed.refusal != 0) ClearWriteFailure(console, pageFile.path);
    viewed.refusal = opened.error;
    viewed.pageCount = PageCount(pageFile);
    currentPage = std::min(currentPage, viewed.pageCount);
    return true;
}

// What a key that reads the pages finds first.
enum class FilesNow { Same, Reopened, OtherLayout };

// The page file followed to its name, then the parameter file checked. Setup
// in another window puts the new page file in place before the new parameter
// file, so the check is made on every key that reads, not only on the one
// that finds the page file replaced.
FilesNow CheckFiles(Console& console, const DatabaseLayout& layout, PageFile& pageFile, ViewedFile& viewed,
                    long long& currentPage) {
    const int locked = TakeReadTurn(layout, viewed);
    FollowPageMoves(console, pageFile, viewed, currentPage);
    const bool reopened = FollowReplacement(console, pageFile, viewed, currentPage);
    if (locked >= 0) DropChangeLock(locked);
    if (LayoutReplacedElsewhere(console, layout)) return FilesNow::OtherLayout;
    return reopened ? FilesNow::Reopened : FilesNow::Same;
}

// The files whose changes the viewer follows as they land: the pages, the
// layout, and the journal, which every change of another window's editor
// lengthens.
void WatchDatabase(Console& console, const DatabaseLayout& layout, const PageFile& pageFile) {
    const std::string& pages = pageFile.path.empty() ? layout.pageFileName : pageFile.path;
    WatchFiles(console, {pages, layout.parameterFileName, JournalFileName(layout.parameterFileName)});
}

// Another window changed a watched file, or may have while a window of the
// viewer's was open: the files checked as for a key that reads the pages, the
// pages counted again, the current page read again. Only what differs from
// what is shown is drawn, so that a change elsewhere sends no frame. Returns
// false when the layout is another and the viewer is to go.
bool FollowChanges(Console& console, const DatabaseLayout& layout, PageFile& pageFile, ViewedFile& viewed,
                   long long& currentPage, PageRecord& page, const ColumnScreen& shown) {
    const long long before = currentPage;
    FilesNow now = CheckFiles(console, layout, pageFile, viewed, currentPage);
    // A file reopened under another spelling is watched anew; what changed
    // before that watch began is looked for once more.
    while (now == FilesNow::Reopened) {
        WatchDatabase(console, layout, pageFile);
        now = CheckFiles(console, layout, pageFile, viewed, currentPage);
    }
    if (now == FilesNow::OtherLayout) return false;
    viewed.pageCount = PageCount(pageFile);
    currentPage = std::min(currentPage, viewed.pageCount);
    PageRecord read = page;
    ReadRecord(pageFile, currentPage, read);
    if (currentPage != before || read.rowCells != page.rowCells) {
        DrawPageGrid(console.screen, layout, shown, read);
    } else if (read.name != page.name || read.department != page.department) {
        DrawNameLine(console.screen, layout, read.name, read.department);
    }
    page = std::move(read);
    return true;
}

// The values row 24 shows, drawn again only when one of them changed.
struct IndicatorShown {
    long long page = 0;
    long long count = 0;
    int columnScreen = 0;
    bool operator==(const IndicatorShown&) const = default;
};

void ViewPages(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page) {
    Screen& screen = console.screen;
    ShowNotice(console);
    DrawHelpLines(screen);
    ViewedFile viewed;
    viewed.pageCount = PageCount(pageFile);
    OpenJournal(viewed.journal, layout.parameterFileName, false);
    viewed.journalSeen = viewed.journal.length;
    const int perScreen = ColumnsPerScreen(layout);
    long long currentPage = 1;
    int columnCursor = 1;
    ColumnScreen shown = ScreenOfColumn(layout, columnCursor);
    DrawRowTitles(screen, layout);
    DrawColumnTitles(screen, layout, shown, false);
    DrawPage(screen, layout, pageFile, page, shown, currentPage);
    ShowPendingNote(console);
    IndicatorShown indicator;
    // Where the totals were left for a page chosen in a cell's list.
    TotalsExit listed;
    for (;;) {
        // Drawn before the wait, so that a key's answer goes out in one frame;
        // after a key always, as a window of the key's may have covered it.
        const IndicatorShown wanted{currentPage, viewed.pageCount, shown.number};
        if (wanted != indicator) DrawPageIndicator(screen, currentPage, viewed.pageCount, shown.number);
        indicator = wanted;
        const std::string key = WheelAsPageKey(WaitForKeyOrChange(console));
        if (key != KeyFilesChanged) indicator = {};
        // A note stays until the next key, as in the editor.
        if (key != KeyFilesChanged) ClearNote(console);
        if (key == KeyFilesChanged) {
            if (!FollowChanges(console, layout, pageFile, viewed, currentPage, page, shown)) return;
        } else if (key == KeyPageDown || key == KeyDown) {
            if (CheckFiles(console, layout, pageFile, viewed, currentPage) == FilesNow::OtherLayout) return;
            // On the last page this shows it again, as read now.
            currentPage = std::min(currentPage + 1, viewed.pageCount);
            DrawPage(screen, layout, pageFile, page, shown, currentPage);
        } else if (key == KeyPageUp || key == KeyUp) {
            const long long before = currentPage;
            const FilesNow now = CheckFiles(console, layout, pageFile, viewed, currentPage);
            if (now == FilesNow::OtherLayout) return;
            currentPage = std::clamp(before - 1, 1LL, viewed.pageCount);
            // The page shown came from the file that was replaced.
            if (currentPage != before || now == FilesNow::Reopened) {
                DrawPage(screen, layout, pageFile, page, shown, currentPage);
            }
        } else if (key == KeyLeft) {
            shown = MoveSideways(screen, layout, page, columnCursor, -perScreen);
        } else if (key == KeyRight) {
            shown = MoveSideways(screen, layout, page, columnCursor, perScreen);
        } else if (key == KeyF1 || key == "h" || key == "H") {  // the letter alone: Up is 0 and 'H'
            ShowInformationWindow(console);
            if (!FollowChanges(console, layout, pageFile, viewed, currentPage, page, shown)) return;
        } else if (key == KeyF5) {
            const FilesNow now = CheckFiles(console, layout, pageFile, viewed, currentPage);
            if (now == FilesNow::OtherLayout) return;
            if (now == FilesNow::Reopened) DrawPage(screen, layout, pageFile, page, shown, currentPage);
            if (!ExportDatabaseText(console, layout, pageFile, page, viewed.pageCount, currentPage)) return;
        } else if (key == KeyF6) {
            // The totals count the pages of the file as it is now.
            const FilesNow now = CheckFiles(console, layout, pageFile, viewed, currentPage);
            if (now == FilesNow::OtherLayout) return;
            if (now == FilesNow::Reopened) DrawPage(screen, layout, pageFile, page, shown, currentPage);
            // Back from a page chosen in the list of a cell, the totals open
            // on that cell, and its list on that page's line.
            const TotalsCursor cursor = listed.page > 0 ? listed.cursor : TotalsCursor{1, shown.firstColumn};
            TotalsExit back = ShowTotalsScreen(console, layout, pageFile, cursor, listed.page);
            // A page file put in place while the totals showed: followed, and
            // the totals shown again from it.
            while (back.pageFileReplaced && !back.layoutReplaced) {
                if (!FollowChanges(console, layout, pageFile, viewed, currentPage, page, shown)) return;
                back = ShowTotalsScreen(console, layout, pageFile, back.cursor, back.cursor == cursor ? listed.page : 0);
            }
            if (back.layoutReplaced) return;
            listed = back;
            if (back.page == 0 && !FollowChanges(console, layout, pageFile, viewed, currentPage, page, shown)) return;
            if (back.page > 0) {
                viewed.pageCount = PageCount(pageFile);
                currentPage = std::min(back.page, viewed.pageCount);
                columnCursor = back.cursor.column;
                shown = ScreenOfColumn(layout, columnCursor);
                DrawColumnTitles(screen, layout, shown, true);
                DrawPage(screen, layout, pageFile, page, shown, currentPage);
            }
        } else if (key == KeyF3 || key == KeyCtrlF) {
            // The find reads the file as it is now.
            const FilesNow now = CheckFiles(console, layout, pageFile, viewed, currentPage);
            if (now == FilesNow::OtherLayout) return;
            const long long found = AskForPage(console, pageFile, currentPage, viewed.pageCount);
            if (found != 0) currentPage = found;
            if (found != 0 || now == FilesNow::Reopened) DrawPage(screen, layout, pageFile, page, shown, currentPage);
        } else if (key == KeyEsc) {
            return;
        }
    }
}

}  // namespace

void ViewDatabase(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page) {
    WatchDatabase(console, layout, pageFile);
    ViewPages(console, layout, pageFile, page);
    WatchFiles(console, {});
}

}  // namespace vrt
