#include "editor/PageInsertDelete.h"

#include <algorithm>
#include <string>

#include "common/Numbers.h"
#include "console/Failure.h"
#include "grid/GridDrawing.h"
#include "grid/Notice.h"
#include "entry/LineEntry.h"
#include "storage/journal/ChangeWords.h"

namespace vrt {

namespace {

constexpr int QuestionRow = 24;
constexpr int QuestionColumn = 28;
constexpr int QuestionWidth = 40;

PageRecord BlankPage(const DatabaseLayout& layout) {
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    for (std::string& cells : page.rowCells) cells.assign(cells.size(), static_cast<char>(EmptyCell));
    page.name = FitField("", NameWidth);
    page.department = FitField("", DepartmentWidth);
    return page;
}

// A change that did not reach the disk is reported, and the editor takes
// the count and the page from the file again, which is as it was.
void ShowFailedChange(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                      EditorState& state, int error) {
    TakeCountFromFile(pageFile, state);
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
    ShowWriteFailure(console, FailedFileName(pageFile), error);
}

// An answer holding a comma makes the entry say "Redo from start" on new
// lines, which scrolls the editor's screen up. The marks are read back from
// the screen, so the rows it scrolled are put back as they were.
void RestoreScrolledRows(Screen& screen, const Screen& before) {
    const auto rowsEnd = before.cells.begin() + (QuestionRow - 1) * ScreenColumns;
    if (std::equal(before.cells.begin(), rowsEnd, screen.cells.begin())) return;
    std::copy(before.cells.begin(), rowsEnd + ScreenColumns, screen.cells.begin());
    ++screen.version;
}

// Puts record in the file as page n and shows it as the current page;
// false when it could not be written.
bool InsertPageAt(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                  EditorState& state, long long n, const PageRecord& record) {
    if (const FileResult result = InsertRecord(pageFile, n, record); !result) {
        ShowFailedChange(console, layout, pageFile, page, state, result.error);
        return false;
    }
    ClearChangeFailure(console, pageFile);
    page = record;
    state.currentPage = n;
    TakeCountFromFile(pageFile, state);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
    Screen& screen = console.screen;
    SetColour(screen, 15, 1);
    MoveCursor(screen, IndicatorRow, 1);
    WriteText(screen, "page " + FormatNumber(n) + " of " + FormatNumber(state.pageCount));
    SetColour(screen, 7, 0);
    return true;
}

}  // namespace

void ClearChangeFailure(Console& console, const PageFile& pageFile) {
    ClearWriteFailure(console, pageFile.fileName);
    ClearWriteFailure(console, pageFile.journal.fileName);
}

void TakeCountFromFile(const PageFile& pageFile, EditorState& state) {
    state.pageCount = PageCount(pageFile);
    // The page shown stays one of the pages counted: after the last page goes
    // the one before it is shown.
    state.currentPage = std::clamp(state.currentPage, 1LL, state.pageCount);
}

void InsertPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state) {
    InsertPageAt(console, layout, pageFile, page, state, state.currentPage, BlankPage(layout));
}

void AppendPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state) {
    InsertPageAt(console, layout, pageFile, page, state, state.pageCount + 1, BlankPage(layout));
}

bool CopyPageToEnd(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                   EditorState& state) {
    // Any byte but a mark is an empty cell, as the grid shows it.
    PageRecord copy = BlankPage(layout);
    for (std::size_t row = 0; row < copy.rowCells.size(); ++row) {
        const std::string& cells = page.rowCells[row];
        std::string& copied = copy.rowCells[row];
        for (std::size_t column = 0; column < copied.size(); ++column) {
            if (static_cast<unsigned char>(cells[column]) == MarkedCell) copied[column] = static_cast<char>(MarkedCell);
        }
    }
    return InsertPageAt(console, layout, pageFile, page, state, state.pageCount + 1, copy);
}

bool AskToDelete(Console& console, const EditorState& state) {
    Screen& screen = console.screen;
    const Screen before = screen;
    SetColour(screen, 15, 0);
    MoveCursor(screen, QuestionRow, QuestionColumn);
    const std::string answer = PromptedEntry(console, "Delete y/n ", true);
    RestoreScrolledRows(screen, before);
    SetColour(screen, 15, 0);
    MoveCursor(screen, QuestionRow, QuestionColumn);
    WriteText(screen, std::string(QuestionWidth, ' '));
    WriteNotice(screen, state.notice);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void DeletePage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state) {
    Screen& screen = console.screen;
    const long long lengthBefore = FileLength(pageFile);
    const long long deleted = state.currentPage;
    const std::string name = TrimmedField(page.name);
    if (const FileResult result = DeleteRecord(pageFile, state.currentPage); !result) {
        ShowFailedChange(console, layout, pageFile, page, state, result.error);
        return;
    }
    // A page the file does not hold is deleted without a write.
    if (FileLength(pageFile) != lengthBefore) {
        ClearChangeFailure(console, pageFile);
        ShowNote(console, "Page " + std::to_string(deleted) + (name.empty() ? "" : " (" + name + ")") +
                              " deleted: Ctrl+Z brings it back");
    }
    TakeCountFromFile(pageFile, state);
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(screen, layout, state.shown, page, BlockOf(state));
}

}  // namespace vrt
