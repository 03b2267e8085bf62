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
#include "storage/EditLock.h"
#include "storage/FileNames.h"
#include "storage/ParameterFile.h"
#include "storage/PointerFile.h"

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

// Polls until one of the three keys arrives; every other key is ignored and
// nothing typed ahead is thrown away.
SetupStep RunSetupMenu(Console& console) {
    DrawSetupMenu(console.screen);
    for (;;) {
        const std::string key = PollKey(console);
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

// The pointer file names the new database from now on; a failure is shown
// and, when the screen is about to go, held long enough to be read.
void PointAt(Console& console, const std::string& name, DatabaseLayout& layout, bool leavingScreen) {
    if (FileResult written = WritePointerFile(name); !written) {
        ShowWriteFailure(console, PointerFileWriteName, written.error);
        if (leavingScreen) WaitSeconds(console, FailureHoldSeconds);
    }
    layout.parameterFileName = name;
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
            PointAt(console, UpperCase(entry), layout, true);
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

// From the commit on there is no way back: the pointer file names the new
// database, its old pages are gone, and the questions must be answered.
// The parameter file is written whole once the last title is in. The locks
// on the old pages keep editors elsewhere off them until they are deleted.
void CreateDatabase(Console& console, const std::string& name, DatabaseLayout& layout, DeletionLocks& locks) {
    PointAt(console, name, layout, false);
    DatabaseLayout created;
    created.parameterFileName = name;
    created.pageFileName = PageFileNameFor(name);
    const int error = DeleteEverySpelling(created.pageFileName);
    ReleaseLocks(locks);
    if (error != 0) ShowWriteFailure(console, created.pageFileName, error);
    WriteWarning(console.screen);
    AskGridSizes(console, created);
    layout.rowCount = created.rowCount;
    layout.rowTitleWidth = created.rowTitleWidth;
    layout.columnCount = created.columnCount;
    layout.columnWidth = created.columnWidth;
    EnterTitles(console, created);
    if (FileResult written = WriteParameterFile(created); !written) {
        ShowWriteFailure(console, name, written.error);
        WaitSeconds(console, FailureHoldSeconds);
    }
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
        // Pages that an editor elsewhere is showing are not deleted under it.
        DeletionLocks locks;
        if (!LockEverySpelling(PageFileNameFor(name), locks)) {
            ShowEditedElsewhere(console, "overwrite", name);
            WaitSeconds(console, FailureHoldSeconds);
            continue;
        }
        // The question stays in the light red that a good name leaves.
        if (FileHoldsData(name)) {
            const std::string answer = PromptedEntry(console, "This file already exists, OVERWRITE y/n ", false);
            if (answer != "Y" && answer != "y") {
                ReleaseLocks(locks);
                continue;
            }
        }
        CreateDatabase(console, name, layout, locks);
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
