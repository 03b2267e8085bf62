#include "app/Program.h"

#include <cerrno>

#include "common/FileErrors.h"
#include "console/Clock.h"
#include "console/Failure.h"
#include "console/Keyboard.h"
#include "editor/PageEditor.h"
#include "menu/MainMenu.h"
#include "setup/SetupDatabase.h"
#include "storage/FileNames.h"
#include "storage/ParameterFile.h"
#include "storage/PointerFile.h"
#include "storage/journal/Recovery.h"
#include "storage/locks/EditLock.h"
#include "storage/locks/LockHolderText.h"
#include "storage/locks/NetworkFiles.h"
#include "viewer/LayoutCheck.h"
#include "viewer/TableViewer.h"

namespace vrt {

namespace {

void RunFirstSetup(Console& console, ProgramState& state) {
    state.haveDatabase = 0;
    ClosePageFile(state.pageFile);
    SetupDatabase(console, state.haveDatabase, state.layout);
    state.haveDatabase = 1;
}

// A file that was refused (the parameter file, the pointer file): which
// file, what is wrong, then setup.
void ShowRefusedScreen(Console& console, const std::string& fileName, const std::string& problem) {
    Screen& screen = console.screen;
    SetColour(screen, 15, 0);
    ClearScreen(screen);
    MoveCursor(screen, 1, 1);
    WriteText(screen, "Cannot use ");
    SetColour(screen, 10);
    WriteText(screen, fileName);
    SetColour(screen, 15);
    WriteLine(screen, ": " + problem);
    WriteLine(screen, "Press any key to go to SETUP/CHOOSE DATABASE");
}

enum class Next { Load, Menu, Exit };

// A refusal shown over the menu stays this long before the menu is drawn anew.
constexpr double RefusalHoldSeconds = 2.0;

// One pass of the main loop from the menu to the screen chosen there.
Next MenuAndDispatch(Console& console, ProgramState& state) {
    ClosePageFile(state.pageFile);
    state.menuChoice = MainMenu(console, state.layout.parameterFileName, state.haveDatabase);
    SetColour(console.screen, 0, 0);
    if (state.menuChoice == 4) return Next::Exit;
    // Another window may have set this database up anew since it was loaded:
    // the page file is opened with the sizes its parameter file gives now.
    LoadLayout(console, state);
    const DatabaseLayout& layout = state.layout;
    FileResult opened;
    if (!layout.pageFileName.empty()) {
        // The viewer only reads: it creates no missing file and never asks
        // to write.
        const bool editing = state.menuChoice == 2;
        opened = OpenPageFile(state.pageFile, layout.pageFileName, layout.rowCount, layout.columnCount,
                              state.menuChoice == 3 ? PageAccess::View : PageAccess::Edit);
        // A page file that is a link or no regular file, or that the viewer
        // cannot read, is not shown: the menu stays, with the reason below
        // it long enough to be read.
        const bool refused = opened.error == ELOOP || opened.error == NotRegularFile;
        const bool unusable = editing ? refused : !opened;
        if (state.menuChoice != 1 && unusable) {
            ShowRefusedFile(console, state.pageFile.path, opened.error);
            WaitSeconds(console, RefusalHoldSeconds);
            return Next::Menu;
        }
        // vrt-data changes this database, or, on a network file system,
        // another window edits it: the menu stays, as above. Elsewhere
        // editors share the database.
        const bool alone = editing && IsOpen(state.pageFile) && OnNetworkFileSystem(state.pageFile.fd);
        if (editing && !LockForEditing(state.pageFile, LockHolder::Editor, alone ? LockMode::Exclusive : LockMode::Shared)) {
            std::string holder = HolderText(HoldingOf(state.pageFile.fd));
            if (alone) holder += "; network disk: one at a time";
            ShowEditedElsewhere(console, "edit", layout.parameterFileName, holder);
            WaitSeconds(console, RefusalHoldSeconds);
            return Next::Menu;
        }
        // The layout may have changed between its reading and the lock, which
        // now keeps it as it is: the pages are never edited in another.
        if (editing && LayoutReplacedElsewhere(console, layout)) return Next::Menu;
        // Every change goes to the journal first. One that is a link or no
        // regular file is refused as the page file would be; one that cannot
        // be written leaves the pages to be looked at, every change refused.
        if (editing && IsOpen(state.pageFile)) {
            const FileResult journaled = OpenJournal(state.pageFile.journal, layout.parameterFileName, true);
            if (journaled.error == ELOOP || journaled.error == NotRegularFile) {
                ShowRefusedFile(console, JournalFileName(layout.parameterFileName), journaled.error);
                WaitSeconds(console, RefusalHoldSeconds);
                return Next::Menu;
            }
            if (!journaled) {
                if (state.pageFile.writeError == 0) state.pageFile.writeError = journaled.error;
                if (opened) opened = journaled;
            }
            // Where other editors may share the database, a change is made
            // only with the change lock.
            state.pageFile.journal.needsChangeLock = state.pageFile.lockMode == LockMode::Shared &&
                                                     state.pageFile.lockHolder != LockHolder::Nobody;
        }
    }
    ClearScreen(console.screen);
    if (layout.pageFileName.empty()) {
        if (state.layoutProblem.empty()) {
            ShowNoDataScreen(console, state);
        } else {
            ShowRefusedScreen(console, state.layout.parameterFileName, state.layoutProblem);
        }
        WaitForKey(console);
        RunFirstSetup(console, state);
        return Next::Load;
    }
    if (state.menuChoice == 2 && !opened) {
        const bool journalFailed = IsOpen(state.pageFile) && !IsOpen(state.pageFile.journal);
        ShowWriteFailure(console, journalFailed ? JournalFileName(layout.parameterFileName) : layout.pageFileName,
                         opened.error);
    }
    state.page = ZeroPage(layout.rowCount, layout.columnCount);
    switch (state.menuChoice) {
    case 1:
        SetupDatabase(console, state.haveDatabase, state.layout);
        return Next::Load;
    case 3:
        ViewDatabase(console, layout, state.pageFile, state.page);
        return Next::Menu;
    default:
        EditDatabase(console, state.layout, state.pageFile, state.page, state.loopsPerMs);
        return Next::Menu;
    }
}

}  // namespace

void StartUp(Console& console, ProgramState& state) {
    state.loopsPerMs = CalibrateDelay(console);
    CreatePointerFileIfMissing();
    // A pointer file that is a link or no regular file is not read; setup
    // puts a regular one in its place.
    if (const int refusal = PointerFileRefusal(); refusal != 0) {
        ShowRefusedScreen(console, PointerFileName, "it is " + FileErrorText(refusal));
        WaitForKey(console);
        RunFirstSetup(console, state);
    } else if (std::optional<std::string> name = ReadPointerFile()) {
        state.haveDatabase = 1;
        state.layout.parameterFileName = *name;
    } else {
        RunFirstSetup(console, state);
    }
}

// A change that a crash cut off is finished or undone first, and the next
// screen says so.
void LoadLayout(Console& console, ProgramState& state) {
    if (!state.layout.parameterFileName.empty()) {
        const Recovery recovery = RecoverDatabase(state.layout.parameterFileName);
        if (recovery.needed) {
            console.pendingNote = recovery.error == 0 ? recovery.message
                                                      : "A change cut off could not be put right: " + recovery.fileName +
                                                            ": " + FileErrorText(recovery.error);
        }
    }
    state.layoutProblem = LoadParameterFile(state.layout);
}

void ShowNoDataScreen(Console& console, const ProgramState& state) {
    Screen& screen = console.screen;
    SetColour(screen, 15, 0);
    ClearScreen(screen);
    MoveCursor(screen, 1, 1);
    WriteText(screen, "There is no data in ");
    SetColour(screen, 10);
    WriteLine(screen, state.layout.parameterFileName);
    SetColour(screen, 15);
    WriteLine(screen, "Press any key to go to SETUP/CHOOSE DATABASE");
}

void ExitSequence(Console& console) {
    Screen& screen = console.screen;
    MoveCursor(screen, ScreenRows, 1);
    WriteText(screen, std::string(ScreenColumns, ' '));
    for (int i = 0; i < 25; ++i) {
        DelayMs(console, 15);
        MoveCursor(screen, ScreenRows, 1);
        WriteLine(screen);
    }
    SetColour(screen, 7, 0);
    ClearScreen(screen);
}

void RunProgram(Console& console) {
    ProgramState state;
    StartUp(console, state);
    for (;;) {
        LoadLayout(console, state);
        Next next = Next::Menu;
        while (next == Next::Menu) next = MenuAndDispatch(console, state);
        if (next == Next::Exit) break;
    }
    ClosePageFile(state.pageFile);
    ExitSequence(console);
}

}  // namespace vrt
