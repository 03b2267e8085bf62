#include "editor/PageEditor.h"

#include <algorithm>
#include <string>

#include "console/Failure.h"
#include "console/Keyboard.h"
#include "console/Keys.h"
#include "editor/EditorState.h"
#include "grid/FindPrompt.h"
#include "grid/GridDrawing.h"
#include "editor/NameLineEditor.h"
#include "editor/OtherWindows.h"
#include "grid/Notice.h"
#include "editor/PageInsertDelete.h"
#include "info/InformationWindow.h"
#include "storage/journal/ChangeWords.h"
#include "storage/journal/Undo.h"

namespace vrt {

namespace {

constexpr int FieldForeground = 15;
constexpr int FieldBackground = 1;
// The key names added to the help lines, in black on cyan.
constexpr int KeyNameForeground = 0;
constexpr int KeyNameBackground = 3;

struct KeyInSight {
    int row;
    int column;
    const char* text;
};
constexpr KeyInSight EditorKeysInSight[] = {
    {21, 75, "Ctrl+Z"},
    {23, 58, "F2"},
    {23, 61, "F3"},
    {23, 79, "F4"},
};

// ---- drawing ---------------------------------------------------------------

void DrawMarkers(Console& console, const DatabaseLayout& layout, const EditorState& state) {
    DrawCursorMarkers(console.screen, layout, state.shown, state.cursorRow, state.cursorColumn);
}

// ---- storing the page ------------------------------------------------------

// The page as the file holds it, with the columns on screen as the screen
// shows them: a marked cell stays marked, any other byte is an empty cell.
// The columns of the other column screens keep the file's bytes. A change
// is made to this, so that the file gets only the change, and blanks where
// the screen showed a page never written.
PageRecord AsShown(const DatabaseLayout& layout, const PageRecord& fromFile, const EditorState& state) {
    PageRecord page = fromFile;
    for (int row = 1; row <= layout.rowCount; ++row) {
        std::string& cells = page.rowCells[static_cast<std::size_t>(row - 1)];
        for (int column = state.shown.firstColumn; column <= state.shown.lastColumn; ++column) {
            char& cell = cells[static_cast<std::size_t>(column - 1)];
            cell = static_cast<char>(static_cast<unsigned char>(cell) == MarkedCell ? MarkedCell : EmptyCell);
        }
    }
    return page;
}

// Writes the page as the current page, entered in the journal first, and
// puts it on disk before the screen shows the change.
FileResult WritePage(PageFile& pageFile, const PageRecord& page, const EditorState& state) {
    return WritePageChange(pageFile, state.currentPage, page);
}

// ---- the keys ----------------------------------------------------------------

// Where an arrow moves the cursor, and whether Shift was held with it.
struct ArrowMove {
    bool arrow = false;
    bool shifted = false;
    int rows = 0;
    int columns = 0;
};

ArrowMove ArrowMoveOf(const std::string& key) {
    static const struct {
        const std::string& key;
        ArrowMove move;
    } arrows[] = {
        {KeyUp, {true, false, -1, 0}},       {KeyDown, {true, false, 1, 0}},       {KeyLeft, {true, false, 0, -1}},
        {KeyRight, {true, false, 0, 1}},     {KeyShiftUp, {true, true, -1, 0}},    {KeyShiftDown, {true, true, 1, 0}},
        {KeyShiftLeft, {true, true, 0, -1}}, {KeyShiftRight, {true, true, 0, 1}},
    };
    for (const auto& arrow : arrows) {
        if (key == arrow.key) return arrow.move;
    }
    return {};
}

void MoveCursorBy(Console& console, const DatabaseLayout& layout, const PageRecord& page, EditorState& state,
                  int rows, int columns) {
    state.cursorRow = std::clamp(state.cursorRow + rows, 1, layout.rowCount);
    state.cursorColumn = std::clamp(state.cursorColumn + columns, 1, layout.columnCount);
    state.shown = ScreenOfColumn(layout, state.cursorColumn);
    DrawColumnTitles(console.screen, layout, state.shown, true);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
    DrawMarkers(console, layout, state);
}

void MovePage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
              EditorState& state, int step) {
    state.currentPage += step;
    if (state.currentPage < 1) {
        state.currentPage = 1;
        DrawMarkers(console, layout, state);
        return;
    }
    if (state.currentPage > state.pageCount) state.currentPage -= 1;
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
    DrawMarkers(console, layout, state);
}

// The page that the find leads to becomes current and is shown as Page Down
// shows the next: each mark went to the file when it was made, so the page
// left has nothing more to store.
void FindPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
              EditorState& state) {
    const long long found = AskForPage(console, pageFile, state.currentPage, state.pageCount);
    if (found == 0) return;
    state.currentPage = found;
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
}

// Enter sets every cell of the block when the screen shows the cell under
// the cursor empty, and clears them otherwise, whatever another window did
// to them meanwhile; the page's other cells stay as the file holds them. One
// write of the page, one change in the journal.
void SetCells(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page, EditorState& state,
              const CellBlock& block) {
    Screen& screen = console.screen;
    const bool shownMarked =
        ReadScreenChar(screen, GridScreenRow(state.cursorRow), MarkColumn(layout, state.cursorColumn)) == MarkCharacter;
    FileResult written;
    const bool begun = BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Go;
    if (begun) {
        PageRecord changed = AsShown(layout, page, state);
        for (int row = block.firstRow; row <= block.lastRow; ++row) {
            std::string& cells = changed.rowCells[static_cast<std::size_t>(row - 1)];
            for (int column = block.firstColumn; column <= block.lastColumn; ++column) {
                cells[static_cast<std::size_t>(column - 1)] = static_cast<char>(shownMarked ? EmptyCell : MarkedCell);
            }
        }
        written = WritePage(pageFile, changed, state);
    }
    EndOwnChange(pageFile, state);
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(screen, layout, state.shown, page, BlockOf(state));
    DrawMarkers(console, layout, state);
    if (!begun) return;
    // Reported once the screen shows the page as the file holds it.
    if (!written) ShowWriteFailure(console, FailedFileName(pageFile), written.error);
    if (written) ClearChangeFailure(console, pageFile);
}

void ToggleMark(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state) {
    const CellBlock block = state.blockShown
                                ? BlockOf(state)
                                : BlockBetween(state.cursorRow, state.cursorColumn, state.cursorRow, state.cursorColumn);
    SetCells(console, layout, pageFile, page, state, block);
}

// Shift with an arrow: the block begins at the cursor, if none is shown, and
// stretches with it.
void StretchBlock(Console& console, const DatabaseLayout& layout, const PageRecord& page, EditorState& state, int rows,
                  int columns) {
    if (!state.blockShown) {
        state.blockShown = true;
        state.anchorRow = state.cursorRow;
        state.anchorColumn = state.cursorColumn;
    }
    MoveCursorBy(console, layout, page, state, rows, columns);
}

void DropBlock(Console& console, const DatabaseLayout& layout, const PageRecord& page, EditorState& state) {
    state.blockShown = false;
    DrawPageGrid(console.screen, layout, state.shown, page);
    DrawMarkers(console, layout, state);
}

// A click on a cell puts the cursor there and sets or clears the cell, as
// Enter; the wheel turns the pages as Page Up and Page Down. Anything else
// the mouse does is let be.
void FollowMouse(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                 EditorState& state, const MouseEvent& event) {
    if (event.action == MouseAction::WheelUp || event.action == MouseAction::WheelDown) {
        MovePage(console, layout, pageFile, page, state, event.action == MouseAction::WheelDown ? 1 : -1);
        return;
    }
    int row = 0;
    int column = 0;
    if (event.action != MouseAction::Press || !CellAtScreen(layout, state.shown, event.row, event.column, row, column)) {
        DrawMarkers(console, layout, state);
        return;
    }
    state.blockShown = false;
    state.cursorRow = row;
    state.cursorColumn = column;
    ToggleMark(console, layout, pageFile, page, state);
}

// The name line is typed in one window at a time; the marks stay free
// meanwhile, and the name and the department go to the file at the end.
void EditNameLine(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                  EditorState& state, float loopsPerMs) {
    if (!ClaimPageNameLine(console, pageFile, state)) return;
    // Edited as the blanks they show, so a page never written gets blanks.
    std::string name = ZerosAsBlanks(page.name);
    std::string department = ZerosAsBlanks(page.department);
    int departmentColumn = 0;
    EditNameAndDepartment(console, name, department, layout.rowCount, loopsPerMs, FieldBackground, FieldForeground,
                          NameWidth, DepartmentWidth, departmentColumn);
    FileResult written;
    const bool begun = BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Go;
    if (begun) {
        PageRecord changed = AsShown(layout, page, state);
        changed.name = FitField(name, NameWidth);
        changed.department = FitField(department, DepartmentWidth);
        written = WritePage(pageFile, changed, state);
    }
    EndOwnChange(pageFile, state);
    ReleasePageNameLine(pageFile, state);
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
    DrawMarkers(console, layout, state);
    DrawEditorHelp(console.screen);
    if (!begun) return;
    if (!written) ShowWriteFailure(console, FailedFileName(pageFile), written.error);
    if (written) ClearChangeFailure(console, pageFile);
}

// Ctrl+Z and Ctrl+Y: the user's last change taken back or done again, and
// shown where it was made: its page, and for a mark the cell, on its column
// screen. Row 25 says what was done.
void UndoOrRedo(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state, bool undo) {
    // The user's last change is theirs to take back even where another
    // window deleted the page shown.
    if (BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Failed) {
        EndOwnChange(pageFile, state);
        return;
    }
    const UndoStep step = undo ? UndoLastChange(pageFile) : RedoLastChange(pageFile);
    EndOwnChange(pageFile, state);
    if (!step.found) {
        ShowNote(console, undo ? "Nothing to undo" : "Nothing to redo");
        return;
    }
    if (!step.refusal.empty()) {
        ShowNote(console, std::string(undo ? "Cannot undo: " : "Cannot redo: ") + step.refusal);
        return;
    }
    TakeCountFromFile(pageFile, state);
    if (step.result) {
        state.currentPage = std::clamp(step.entry.page, 1LL, state.pageCount);
        if (step.entry.kind == EntryKind::Mark) {
            // The cursor goes to the cell, and a block shown goes with it.
            state.blockShown = false;
            state.cursorRow = step.entry.row;
            state.cursorColumn = step.entry.column;
            const ColumnScreen shown = ScreenOfColumn(layout, state.cursorColumn);
            if (shown.number != state.shown.number) {
                state.shown = shown;
                DrawColumnTitles(console.screen, layout, state.shown, true);
            }
        }
    }
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(console.screen, layout, state.shown, page, BlockOf(state));
    if (!step.result) {
        ShowWriteFailure(console, FailedFileName(pageFile), step.result.error);
        return;
    }
    ClearChangeFailure(console, pageFile);
    // An undo is told as the change it took back, a redo as the change made again.
    JournalEntry told = undo ? step.change : step.entry;
    told.page = step.entry.page;
    ShowNote(console, (undo ? "Undone: " : "Redone: ") + DescribeOnPage(told, layout));
}

}  // namespace

void DrawEditorHelp(Screen& screen) {
    MoveCursor(screen, 21, 1);
    SetColour(screen, 0, 7);
    WriteText(screen, " Move ");
    SetColour(screen, 10, 0);
    WriteText(screen, "* *");
    SetColour(screen, 0, 7);
    WriteText(screen, " cursor with [arrow keys], Press [Enter] to select or unselect ");
    SetColour(screen, 14, 0);
    WriteText(screen, std::string(1, static_cast<char>(MarkCharacter)));
    SetColour(screen, 0, 7);
    WriteText(screen, "       ");
    WriteText(screen, " Use [Page Up/Down] to move in database. [Insert/Delete] to insert/delete pages.");
    WriteText(screen, " [Tab] to edit NAME and DEPARTMENT; [Esc] to Exit Editor.     [F1] Information  ");
    // The keys the lines above have no room to tell of, in the columns they
    // leave blank; the information window tells what each does.
    for (const KeyInSight& shown : EditorKeysInSight) {
        MoveCursor(screen, shown.row, shown.column);
        SetColour(screen, KeyNameForeground, KeyNameBackground);
        WriteText(screen, shown.text);
    }
    SetColour(screen, 7, 0);
}

void EditDatabase(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                  float loopsPerMs) {
    Screen& screen = console.screen;
    EditorState state;
    // Ctrl+Z is the editor's undo; every other screen leaves it to suspend.
    console.platform.takeSuspendKey(true);
    SetColour(screen, 7, 0);
    state.notice = ShowNotice(console);
    DrawEditorHelp(screen);
    state.pageCount = PageCount(pageFile);
    state.shown = ScreenOfColumn(layout, 1);
    DrawRowTitles(screen, layout);
    DrawColumnTitles(screen, layout, state.shown, false);
    ReadRecord(pageFile, state.currentPage, page);
    DrawPageGrid(screen, layout, state.shown, page, BlockOf(state));
    DrawMarkers(console, layout, state);
    ShowPendingNote(console);
    StartFollowing(console, layout, pageFile, state);

    for (;;) {
        // Drawn before the wait, so that a key's answer goes out in one frame.
        DrawPageIndicator(screen, state.currentPage, state.pageCount, state.shown.number);
        // Shift with an arrow stretches the block, and comes as itself.
        const std::string key = WaitForKeyOrChange(console, TakenKeys{false, true});
        if (key == KeyFilesChanged) {
            FollowOtherWindows(console, layout, pageFile, page, state);
            DrawMarkers(console, layout, state);
            continue;
        }
        ClearNote(console);
        // Every key looks too, for where the kernel cannot tell of changes
        // (a network file system, or no file watch to be had).
        if (FollowOtherWindows(console, layout, pageFile, page, state)) {
            DrawMarkers(console, layout, state);
            continue;
        }
        EraseCursorMarkers(screen, layout, state.shown, state.cursorRow, state.cursorColumn);
        if (key == KeyTab) EditNameLine(console, layout, pageFile, page, state, loopsPerMs);
        MouseEvent mouse;
        if (const ArrowMove move = ArrowMoveOf(key); move.arrow) {
            if (move.shifted) {
                StretchBlock(console, layout, page, state, move.rows, move.columns);
            } else {
                state.blockShown = false;
                MoveCursorBy(console, layout, page, state, move.rows, move.columns);
            }
        } else if (ReadMouseKey(key, mouse)) {
            FollowMouse(console, layout, pageFile, page, state, mouse);
        } else if (key == KeyPageDown) {
            MovePage(console, layout, pageFile, page, state, 1);
        } else if (key == KeyPageUp) {
            MovePage(console, layout, pageFile, page, state, -1);
        } else if (key == KeyInsert) {
            if (BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Go) {
                InsertPage(console, layout, pageFile, page, state);
            }
            EndOwnChange(pageFile, state);
            DrawMarkers(console, layout, state);
        } else if (key == KeyDelete) {
            if (AskToDelete(console, state) &&
                BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Go) {
                DeletePage(console, layout, pageFile, page, state);
            }
            EndOwnChange(pageFile, state);
            DrawMarkers(console, layout, state);
        } else if (key == KeyF2) {
            if (BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Go) {
                AppendPage(console, layout, pageFile, page, state);
            }
            EndOwnChange(pageFile, state);
            DrawMarkers(console, layout, state);
        } else if (key == KeyF4) {
            // The copy is shown with its name line open, for the name to go on it.
            bool copied = false;
            if (BeginOwnChange(console, layout, pageFile, page, state) == OwnChange::Go) {
                copied = CopyPageToEnd(console, layout, pageFile, page, state);
            }
            EndOwnChange(pageFile, state);
            if (copied) EditNameLine(console, layout, pageFile, page, state, loopsPerMs);
            DrawMarkers(console, layout, state);
        } else if (key == KeyF3 || key == KeyCtrlF) {
            FindPage(console, layout, pageFile, page, state);
            DrawMarkers(console, layout, state);
        } else if (key == KeyEnter) {
            ToggleMark(console, layout, pageFile, page, state);
        } else if (key == KeyCtrlZ || key == KeyCtrlY) {
            UndoOrRedo(console, layout, pageFile, page, state, key == KeyCtrlZ);
            DrawMarkers(console, layout, state);
        } else if (key == KeyF1 || key == "h" || key == "H") {
            ShowInformationWindow(console);
            DrawMarkers(console, layout, state);
        } else if (key == KeyEsc && state.blockShown) {
            DropBlock(console, layout, page, state);
        } else if (key == KeyEsc) {
            WatchFiles(console, {});
            ClosePageFile(pageFile);
            console.platform.takeSuspendKey(false);
            return;
        } else {
            DrawMarkers(console, layout, state);
        }
    }
}

}  // namespace vrt
