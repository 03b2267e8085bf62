#include "setup/SetupDatabase.h"

#include <string>

#include "common/Numbers.h"
#include "console/Clock.h"
#include "console/Failure.h"
#include "console/Keyboard.h"
#include "entry/LineEntry.h"
#include "setup/ExistingFiles.h"
#include "setup/GridQuestions.h"
#include "setup/ParameterListing.h"
#include "setup/TitleEntry.h"
#include "setup/ValidateFileName.h"
#include "storage/FileNames.h"
#include "storage/PointerFile.h"
#include "storage/locks/EditLock.h"
#include "storage/locks/LockHolderText.h"

namespace vrt {

namespace {

enum class SetupStep { Menu, ChangeName, CreateName, Done };

// A failure just before the screen is left stays readable for this long.
constexpr double FailureHoldSeconds = 2.0;

// ---- The setup menu ----------------------------------------------------

// Item n stands on row 4 + 2n: its number in a white-on-magenta box at
// columns 18 to 20, its text from column 21.
void DrawSetupMenu(Screen& screen) {
    SetColour(screen, 15, 0);
    ClearScreen(screen);
    MoveCursor(screen, 3, 21);
    WriteText(screen, "SETUP/CHOOSE DATABASES");
    const char* items[] = {"  CHANGE TO ANOTHER DATABASE ", "  CREATE OR OVERWRITE A DATABASE ",
                           "  RETURN TO MAIN MENU "};
    for (int item = 1; item <= 3; ++item) {
        SetColour(screen, 15, 5);
        MoveCursor(screen, 4 + 2 * item, 18);
        WriteText(screen, FormatNumber(item));
        SetColour(screen, 15, 0);
        WriteText(screen, items[item - 1]);
    }
}

// Waits until one of the three keys arrives; every other key is ignored and
// nothing typed ahead is thrown away.
SetupStep RunSetupMenu(Console& console) {
    DrawSetupMenu(console.screen);
    for (;;) {
        const std::string key = WaitForKey(console);
        if (key == "1") return SetupStep::ChangeName;
        if (key == "2") return SetupStep::CreateName;
        if (key == "3") return SetupStep::Done;
    }
}

// ---- Changing to another database ---------------------------------------

void WriteExitHint(Screen& screen) {
    SetColour(screen, 7);
    WriteLine(screen, "(Enter only to exit)");
}

// The pointer file names the database from now on (one that names it
// already is left as it is); a failure is shown and, since the screen is
// about to go, held long enough to be read. Whether the pointer file names
// it now: after a failed sync of the folder it does.
bool PointAt(Console& console, const std::string& name) {
    if (ReadPointerFile() == name) return true;
    bool renamed = false;
    if (FileResult written = WritePointerFile(name, &renamed); !written) {
        ShowWriteFailure(console, PointerFileWriteName, written.error);
        WaitSeconds(console, FailureHoldSeconds);
    }
    return renamed;
}

SetupStep ChangeDatabase(Console& console, DatabaseLayout& layout) {
    Screen& screen = console.screen;
    SetColour(screen, 15, 0);
    ClearScreen(screen);
    if (!ShowParameterListing(console)) return SetupStep::Menu;
    for (;;) {
        WriteExitHint(screen);
        SetColour(screen, 11);
        const std::string entry = PromptedEntry(console, "Enter FILENAME.VRT above", false);
        if (entry.empty()) return SetupStep::Menu;
        if (ValidateFileName(console, entry, ExistingDatabaseName) == 0) {
            layout.parameterFileName = UpperCase(entry);
            PointAt(console, layout.parameterFileName);
            return SetupStep::Done;
        }
    }
}

// ---- Creating or overwriting a database ---------------------------------

std::string PageFileNameFor(const std::string& parameterFileName) {
    return parameterFileName.substr(0, parameterFileName.size() - 4) + ".@#@";
}

void WriteWarning(Screen& screen) {
    SetColour(screen, 15);
    WriteLine(screen, "Database structure and Row/Column LABELS can not be changed after you exit SETUP");
    WriteLine(screen, "unless you OVERWRITE the corresponding database, thus be careful when entering");
    WriteLine(screen, "data below and carefully check the database format before further work.");
    SetColour(screen, 11);
    WriteLine(screen);
}

// The new database's files go in place only once every answer is in, with
// locks on the old pages so that no editor elsewhere, and no vrt-data, is
// working on them.
// A refusal or a failure leaves the old files, the pointer file and the
// layout as they were: the reload after setup finds the database that was
// current.
void CommitDatabase(Console& console, const DatabaseLayout& created, DatabaseLayout& layout) {
    DeletionLocks locks;
    if (!LockEverySpelling(created.pageFileName, locks)) {
        ShowEditedElsewhere(console, "overwrite", created.parameterFileName, HolderText(locks.refusedBy));
        WaitSeconds(console, FailureHoldSeconds);
        return;
    }
    const DatabaseReplacement replaced = ReplaceDatabaseFiles(created);
    ReleaseLocks(locks);
    if (replaced.error != 0) {
        ShowWriteFailure(console, replaced.fileName, replaced.error);
        WaitSeconds(console, FailureHoldSeconds);
    }
    // The new database is complete, and becomes current once the pointer
    // file names it; until then the program and its next start both load
    // the old one.
    if (!replaced.done || !PointAt(console, created.parameterFileName)) return;
    layout.parameterFileName = created.parameterFileName;
    layout.rowCount = created.rowCount;
    layout.rowTitleWidth = created.rowTitleWidth;
    layout.columnCount = created.columnCount;
    layout.columnWidth = created.columnWidth;
}

// Every answer is kept in memory until the last title, so that leaving the
// questions in any way (a hang-up ends the program) changes no file.
void CreateDatabase(Console& console, const std::string& name, DatabaseLayout& layout) {
    DatabaseLayout created;
    created.parameterFileName = name;
    created.pageFileName = PageFileNameFor(name);
    WriteWarning(console.screen);
    AskGridSizes(console, created);
    EnterTitles(console, created);
    CommitDatabase(console, created, layout);
}

SetupStep ChooseNewName(Console& console, DatabaseLayout& layout) {
    Screen& screen = console.screen;
    for (;;) {
        SetColour(screen, 15, 0);
        ClearScreen(screen);
        ShowParameterListing(console);
        WriteExitHint(screen);
        SetColour(screen, 11);
        const std::string entry =
            PromptedEntry(console, "Enter a FILENAME.VRT (ends in .VRT) for database parameters", false);
        if (entry.empty()) return SetupStep::Menu;
        if (ValidateFileName(console, entry, NewDatabaseName) != 0) continue;
        const std::string name = UpperCase(entry);
        // A database being edited elsewhere, or changed by vrt-data, is
        // refused before any question; the commit looks again.
        DeletionLocks locks;
        const bool edited = !LockEverySpelling(PageFileNameFor(name), locks);
        ReleaseLocks(locks);
        if (edited) {
            ShowEditedElsewhere(console, "overwrite", name, HolderText(locks.refusedBy));
            WaitSeconds(console, FailureHoldSeconds);
            continue;
        }
        // The question stays in the light red that a good name leaves.
        if (FileHoldsData(name)) {
            const std::string answer = PromptedEntry(console, "This file already exists, OVERWRITE y/n ", false);
            if (answer != "Y" && answer != "y") continue;
        }
        CreateDatabase(console, name, layout);
        return SetupStep::Done;
    }
}

}  // namespace

void SetupDatabase(Console& console, int haveDatabase, DatabaseLayout& layout) {
    SetupStep step = haveDatabase == 0 ? SetupStep::CreateName : SetupStep::Menu;
    while (step != SetupStep::Done) {
        switch (step) {
        case SetupStep::Menu: step = RunSetupMenu(console); break;
        case SetupStep::ChangeName: step = ChangeDatabase(console, layout); break;
        case SetupStep::CreateName: step = ChooseNewName(console, layout); break;
        case SetupStep::Done: break;
        }
    }
}

}  // namespace vrt
