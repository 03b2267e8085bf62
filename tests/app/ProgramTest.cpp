/*
 * Runs the whole program, or its start-up and closing steps, against a scripted keyboard, clock
 * and screen, with real files in a temporary directory. A test writes the pointer file vRT.dbs and
 * the parameter file it names, queues keys, runs the program and then checks screen rows, colours
 * and file contents. Running out of keys throws ScriptEnded, which is how a program still waiting
 * on a screen is stopped and looked at. What happens in the middle of a run is caught by replacing
 * the platform's present and buzz, the script's poll hooks or the table of file calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Program.h"
#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "storage/FileCalls.h"
#include "storage/locks/EditLock.h"
#include "support/LoginName.h"
#include "support/TempDirectory.h"

namespace vrt {
namespace {

// The order of the members matters: platform is built from script and console from platform. Tests
// replace platform.present and platform.buzz after console is built and count on the program
// calling the replacements.
struct ProgramFixture : testing::Test {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};

    // Runs the whole program until it ends or the script is used up.
    bool RunsToTheEnd() {
        // True means RunProgram returned by itself; false means it asked for a key when none was
        // left, so the screen is the one it was waiting on.
        try {
            RunProgram(console);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    std::string Row(int row) { return ScreenRowText(console.screen, row); }
};

// The page file's name, then a layout of one row headed R and one column headed C. Tests that open
// T.@#@ themselves pass the 1 and the 4 given here.
constexpr const char* SmallParameters = "T.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n";

TEST_F(ProgramFixture, FirstStartMakesAnEmptyPointerFileAndGoesToSetup) {
    // Declared outside the try, so that what StartUp had set can still be read after the exception
    // leaves it.
    ProgramState state;
    try {
        StartUp(console, state);
    } catch (const ScriptEnded&) {
    }
    ASSERT_TRUE(std::filesystem::exists("vRT.dbs"));
    EXPECT_EQ(std::filesystem::file_size("vRT.dbs"), 0u);
    EXPECT_EQ(state.haveDatabase, 0) << "setup runs for lack of a database";
}

TEST_F(ProgramFixture, PointerFileHoldingOnlyALineEndNamesNoDatabase) {
    WriteFile("vRT.dbs", "\r\n");
    ProgramState state;
    // Not wrapped in a try: start-up has to finish without asking for a key, and a ScriptEnded
    // here would fail the test.
    StartUp(console, state);
    EXPECT_EQ(state.haveDatabase, 1);
    EXPECT_EQ(state.layout.parameterFileName, "");
    LoadLayout(console, state);
    EXPECT_EQ(state.layout.pageFileName, "");
    // An empty name is no error: loading leaves both the page file name and the problem text
    // empty.
    EXPECT_EQ(state.layoutProblem, "");
}

TEST_F(ProgramFixture, MissingParameterFileLeadsFromEveryChoiceToTheNoDataScreen) {
    for (const char* choice : {"1", "2", "3"}) {
        WriteFile("vRT.dbs", "MISSING.VRT\r\n");
        // Each choice gets its own script, platform and screen, so neither keys nor text of the
        // run before can satisfy the checks.
        Script fresh;
        Platform freshPlatform = ScriptedPlatform(fresh);
        Console run{Screen{}, freshPlatform};
        Type(fresh, choice);
        try {
            RunProgram(run);
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(ScreenRowText(run.screen, 1).substr(0, 31), "There is no data in MISSING.VRT") << choice;
        EXPECT_EQ(ScreenRowText(run.screen, 2).substr(0, 44), "Press any key to go to SETUP/CHOOSE DATABASE") << choice;
        EXPECT_FALSE(std::filesystem::exists("MISSING.VRT")) << "nothing is created for a missing database";
    }
}

TEST_F(ProgramFixture, NoDataScreenColours) {
    ProgramState state;
    state.layout.parameterFileName = "MISSING.VRT";
    ShowNoDataScreen(console, state);
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 1), 0x0F);
    // The words before the name take 20 columns and MISSING.VRT takes 11, so the name's colour has
    // to begin at column 21 and last through 31.
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 20), 0x0F);
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 21), 0x0A) << "the name in light green";
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 31), 0x0A);
    EXPECT_EQ(ReadScreenColour(console.screen, 2, 1), 0x0F);
    EXPECT_EQ(console.screen.cursorRow, 3);
}

TEST_F(ProgramFixture, RefusedParameterFileIsNamedAndNotUsed) {
    WriteFile("vRT.dbs", "BAD.VRT\r\n");
    // The 18 stands where SmallParameters has its number of rows; the message must quote the
    // refused value.
    WriteFile("BAD.VRT", "BAD.@#@\r\n 18 \r\n 4 \r\n 1 \r\n 2 \r\n");
    Type(script, "2");
    EXPECT_FALSE(RunsToTheEnd());
    EXPECT_EQ(Row(1).substr(0, 20), "Cannot use BAD.VRT: ");
    EXPECT_NE(Row(1).find("18"), std::string::npos) << Row(1);
    EXPECT_EQ(Row(2).substr(0, 44), "Press any key to go to SETUP/CHOOSE DATABASE");
    EXPECT_FALSE(std::filesystem::exists("BAD.@#@")) << "a refused file's page file is never opened";
}

TEST_F(ProgramFixture, ChoosingSetupOpensAndCreatesThePageFileFirst) {
    WriteFile("vRT.dbs", "T.VRT\r\n");
    WriteFile("T.VRT", SmallParameters);
    Type(script, "1");
    EXPECT_FALSE(RunsToTheEnd());
    EXPECT_TRUE(std::filesystem::exists("T.@#@"));
    // Opening creates the file but writes no record, so it stays at zero bytes until a page is
    // saved.
    EXPECT_EQ(std::filesystem::file_size("T.@#@"), 0u);
}

TEST_F(ProgramFixture, EditingUsesTheSizesTheParameterFileGivesNow) {
    WriteFile("vRT.dbs", "T.VRT\r\n");
    WriteFile("T.VRT", SmallParameters);
    // The menu is up when another window sets T.VRT up anew with two rows of
    // three columns; then 2 and Enter mark the first cell.
    script.beforePoll = [&] {
        if (!script.keys.empty() && script.keys.front().key == "2" && script.keys.front().atMs <= script.nowMs) {
            WriteFile("T.VRT", "T.@#@\r\n 2 \r\n 4 \r\n 3 \r\n 2 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n");
        }
    };
    Pause(script, 500);
    Type(script, "2");
    Pause(script, 500);
    Type(script, KeyEnter);
    EXPECT_FALSE(RunsToTheEnd());
    // Six cells, the first marked and five blank, then 55 zero bytes. Those are built with a count
    // because a string made from a literal would stop at the first zero.
    EXPECT_EQ(ReadFile("T.@#@"), std::string("\x02  ") + "   " + std::string(55, '\0'))
        << "one record of 2 x 3 cells, not of the 1 x 1 the program started with";
    // Row heading B exists only in the new layout, so this shows that the screen follows it as
    // well as the file.
    EXPECT_EQ(Row(3).substr(0, 1), "B");
}

TEST_F(ProgramFixture, ChoiceFourScrollsAwayAndEnds) {
    WriteFile("vRT.dbs", "T.VRT\r\n");
    WriteFile("T.VRT", SmallParameters);
    Type(script, "4");
    // The time is taken from the script's clock; 25 steps of 15 ms make 375 ms at least between
    // the key and the end.
    const double before = script.lastTypedMs;
    ASSERT_TRUE(RunsToTheEnd());
    EXPECT_GE(script.nowMs - before, 25 * 15.0) << "25 scroll steps of 15 ms";
    for (int row = 1; row <= ScreenRows; ++row) {
        EXPECT_EQ(Row(row), std::string(ScreenColumns, ' '));
        EXPECT_EQ(ReadScreenColour(console.screen, row, 1), 0x07);
    }
}

TEST_F(ProgramFixture, ExitSequenceKeepsRow25BlankWhileRowsScroll) {
    Screen& screen = console.screen;
    // White on blue, 0x1F, fills the screen beforehand, so the 0x00 found later can only come from
    // rows written by the exit sequence.
    SetColour(screen, 15, 1);
    ClearScreen(screen);
    MoveCursor(screen, 25, 1);
    WriteText(screen, "bottom");
    MoveCursor(screen, 1, 1);
    WriteText(screen, "top");
    SetColour(screen, 0, 0);
    // Look at the screen at the first scroll step.
    int steps = 0;
    Screen seen;
    platform.present = [&](const Screen& shown) {
        if (++steps == 2) seen = shown;
    };
    ExitSequence(console);
    EXPECT_EQ(ScreenRowText(seen, 25), std::string(ScreenColumns, ' '));
    EXPECT_EQ(ReadScreenColour(seen, 25, 1), 0x00);
    // Text scrolled up from the row below would show the word bottom here; blanks show that row 25
    // was cleared and kept out of the scrolling.
    EXPECT_EQ(ScreenRowText(seen, 24), std::string(ScreenColumns, ' '));
    EXPECT_EQ(ReadScreenColour(seen, 24, 1), 0x00) << "rows come in black";
    EXPECT_EQ(steps, 25) << "each of the 25 steps is shown";
}

// ---- two windows on one database -----------------------------------------------

// Whether an editor in another window would get the page file now.
bool AnotherEditorGetsIn() {
    PageFile probe;
    OpenPageFile(probe, "T.@#@", 1, 4);
    const bool locked = LockForEditing(probe);
    ClosePageFile(probe);
    return locked;
}

// The text may be at most ScreenColumns long; the subtraction is unsigned, and a longer text would
// ask for a huge string.
std::string Padded(const std::string& text) { return text + std::string(ScreenColumns - text.size(), ' '); }

// Looks at each row by itself, so a text that runs over from one row to the next is not found.
bool ShowsText(const Screen& screen, const std::string& text) {
    for (int row = 1; row <= ScreenRows; ++row) {
        if (ScreenRowText(screen, row).find(text) != std::string::npos) return true;
    }
    return false;
}

// Another window of this process holding the page file, and what the
// refusal says of it around this user's login name.
// Another window gives the database a new layout between the menu's reading
// of it and the editor's lock: EDIT goes back to the menu saying so, and the
// pages are never edited in the layout read before.
TEST_F(ProgramFixture, ALayoutChangedBeforeTheEditorsLockSendsEditBackToTheMenu) {
    WriteFile("vRT.dbs", "T.VRT\r\n");
    WriteFile("T.VRT", SmallParameters);
    WriteFile("T.@#@", "");
    // Static so that the replacement for open can use it without a capture. It is set to false
    // again below because a static is initialised only once, even if the test is repeated in one
    // process.
    static bool changed = false;
    changed = false;
    // The table of calls is shared by the whole process; the copy is put back after the run so
    // that later file work does not pass through the hook.
    const FileCalls saved = Calls();
    Calls().open = [](const char* path, int flags, mode_t mode) {
        // The first read-write open of the page file falls between reading the layout and taking
        // the lock. The access mode is masked out before comparing because O_RDWR is a value of
        // that field and not a flag of its own. Setting changed first makes this happen once.
        if (!changed && std::string(path).find("T.@#@") != std::string::npos && (flags & O_ACCMODE) == O_RDWR) {
            changed = true;
            WriteFile("T.VRT", "T.@#@\r\n 2 \r\n 4 \r\n 3 \r\n 2 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n");
        }
        return ::open(path, flags, mode);
    };
    Type(script, "2");
    EXPECT_FALSE(RunsToTheEnd());
    Calls() = saved;
    EXPECT_TRUE(changed);
    EXPECT_EQ(Row(25).rfind("T.VRT has a new layout from another window", 0), 0u) << Row(25);
    EXPECT_TRUE(ShowsText(console.screen, "> Press a number")) << "the menu";
    EXPECT_EQ(std::filesystem::file_size("T.@#@"), 0u) << "nothing written in the old layout";
}

// One kind of lock holder and the words expected before and after the login name in the refusal.
struct Holding {
    LockHolder holder;
    const char* before;
    const char* after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Holding's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const Holding& holding, std::ostream* out) { *out << holding.before << "..." << holding.after; }

// WithParamInterface adds the parameter alone, as ProgramFixture already brings in testing::Test.
struct EditRefusal : ProgramFixture, testing::WithParamInterface<Holding> {};

TEST_P(EditRefusal, EditingADatabaseAnotherProgramHoldsIsRefusedAndTheMenuStays) {
    WriteFile("vRT.dbs", "T.VRT\r\n");
    WriteFile("T.VRT", SmallParameters);
    WriteFile("T.@#@", "");
    PageFile elsewhere;
    // Opened as t.@#@ while the program uses T.@#@: the refusal has to come although the names
    // differ in case.
    ASSERT_TRUE(OpenPageFile(elsewhere, "t.@#@", 1, 4));
    ASSERT_TRUE(LockForEditing(elsewhere, GetParam().holder));

    // The message is gone by the end of the run, so the screen is copied when the buzz sounds and
    // checked afterwards.
    Screen atBuzz;
    double buzzMs = -1;
    double messageGoneMs = -1;
    // The scripted buzz is kept and called from the replacement, so script.buzzes goes on
    // counting.
    const auto buzz = platform.buzz;
    platform.buzz = [&, buzz] {
        atBuzz = console.screen;
        buzzMs = script.nowMs;
        buzz();
    };
    const auto present = platform.present;
    platform.present = [&, present](const Screen& shown) {
        // Notes only the first screen shown after the buzz whose bottom row no longer begins with
        // the message; the difference from buzzMs is how long it was held.
        if (buzzMs >= 0 && messageGoneMs < 0 && ScreenRowText(shown, 25).rfind("Cannot edit", 0) != 0) {
            messageGoneMs = script.nowMs;
        }
        present(shown);
    };
    Type(script, "2");
    Type(script, "4");  // typed while the message is held, taken by the menu after it
    ASSERT_TRUE(RunsToTheEnd()) << "4 in the menu ends the program";

    EXPECT_EQ(script.buzzes, 1);
    // For an import the row reads "Cannot edit T.VRT: vrt-data import (NAME) is changing it", with
    // blanks to the right edge so that nothing older shows behind it.
    EXPECT_EQ(ScreenRowText(atBuzz, 25), Padded(GetParam().before + OurLoginName() + GetParam().after));
    EXPECT_EQ(ReadScreenColour(atBuzz, 25, 1), 0x0C);
    EXPECT_EQ(ReadScreenColour(atBuzz, 25, 80), 0x0C);
    EXPECT_TRUE(ShowsText(atBuzz, "> Press a number")) << "below the menu";
    EXPECT_TRUE(ShowsText(atBuzz, "EDIT DATABASE T.VRT"));
    EXPECT_GE(messageGoneMs - buzzMs, 2000.0) << "held long enough to be read";
    // Has to come before elsewhere is closed, since closing gives up the lock being asked about.
    EXPECT_FALSE(AnotherEditorGetsIn()) << "the other window keeps its lock";
    EXPECT_EQ(std::filesystem::file_size("T.@#@"), 0u);
    ClosePageFile(elsewhere);
}

// An editor is named by the login name alone; the vrt-data commands are named first, with the
// login name in brackets.
INSTANTIATE_TEST_SUITE_P(
    Holders, EditRefusal,
    testing::Values(Holding{LockHolder::Editor, "Cannot edit T.VRT: ", " is editing it"},
                    Holding{LockHolder::DataImport, "Cannot edit T.VRT: vrt-data import (", ") is changing it"},
                    Holding{LockHolder::DataRepair, "Cannot edit T.VRT: vrt-data check (", ") is changing it"},
                    Holding{LockHolder::DataForget, "Cannot edit T.VRT: vrt-data history (", ") is changing it"},
                    Holding{LockHolder::DataLayout, "Cannot edit T.VRT: vrt-data layout (", ") is changing it"}));

TEST_F(ProgramFixture, TheEditorHoldsItsLockUntilEscAndTheViewerTakesNone) {
    const struct {
        const char* choice;
        bool heldWhileShown;
    } cases[] = {{"2", true}, {"3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        WriteFile("vRT.dbs", "T.VRT\r\n");
        WriteFile("T.VRT", SmallParameters);
        Script run;
        Platform runPlatform = ScriptedPlatform(run);
        Console runConsole{Screen{}, runPlatform};
        // Tried once on the page screen, and once in the menu after it.
        int tries = 0;
        bool freeWhileShown = false;
        bool freeInMenuAfter = false;
        const auto present = runPlatform.present;
        runPlatform.present = [&, present](const Screen& shown) {
            const bool pageShown = ScreenRowText(shown, 24).rfind("Record", 0) == 0;
            if (tries == 0 && pageShown) {
                freeWhileShown = AnotherEditorGetsIn();
                tries = 1;
            } else if (tries == 1 && ShowsText(shown, "> Press a number")) {
                freeInMenuAfter = AnotherEditorGetsIn();
                tries = 2;
            }
            present(shown);
        };
        Type(run, c.choice);
        Type(run, KeyEsc, 500);
        Type(run, "4", 500);
        try {
            RunProgram(runConsole);
        } catch (const ScriptEnded&) {
            ADD_FAILURE() << "the program did not end";
        }
        // Needed because both results start as false: without it, an editor screen that was never
        // reached would pass as one holding its lock.
        EXPECT_EQ(tries, 2);
        EXPECT_EQ(freeWhileShown, !c.heldWhileShown);
        EXPECT_TRUE(freeInMenuAfter);
        EXPECT_EQ(run.buzzes, 0);
    }
}

// ---- files that are not plain files ----------------------------------------

TEST_F(ProgramFixture, APageFileThatIsALinkOrAPipeIsNeitherEditedNorViewed) {
    const struct {
        const char* choice;
        bool pipe;
        const char* said;
    } cases[] = {
        {"2", false, "Cannot use T.@#@: a symbolic link"},
        {"3", false, "Cannot use T.@#@: a symbolic link"},
        {"2", true, "Cannot use T.@#@: not a regular file"},
        {"3", true, "Cannot use T.@#@: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.pipe ? " pipe" : " link"));
        // A new directory for each case, because mkfifo and symlink fail when the name already
        // exists.
        TempDirectory fresh;
        WriteFile("vRT.dbs", "T.VRT\r\n");
        WriteFile("T.VRT", SmallParameters);
        // The link's target exists and is empty, so the link is a working one and a mark written
        // through it would show up in the last check.
        WriteFile("outside", "");
        ASSERT_EQ(c.pipe ? mkfifo("T.@#@", 0644) : symlink("outside", "T.@#@"), 0);
        Script keys;
        Platform keysPlatform = ScriptedPlatform(keys);
        Console run{Screen{}, keysPlatform};
        Screen atBuzz;
        keysPlatform.buzz = [&] { atBuzz = run.screen; };
        Type(keys, c.choice);
        Type(keys, std::string(KeyEnter));  // the editor's Enter would write a mark
        try {
            RunProgram(run);
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(ScreenRowText(atBuzz, 25).substr(0, std::string(c.said).size()), c.said);
        EXPECT_TRUE(ShowsText(run.screen, "Press a number")) << "the menu stays";
        EXPECT_EQ(ReadFile("outside"), "") << "nothing went through the link";
    }
}

TEST_F(ProgramFixture, APointerFileThatIsALinkIsRefusedAndSetupFollows) {
    WriteFile("T.VRT", SmallParameters);
    // The target names a usable database, so the refusal can only be due to the link itself.
    WriteFile("elsewhere", "T.VRT\r\n");
    ASSERT_EQ(symlink("elsewhere", "vRT.dbs"), 0);
    EXPECT_FALSE(RunsToTheEnd()) << "the screen waits for a key";
    EXPECT_EQ(Row(1).substr(0, 36), "Cannot use vRT.dbs: it is a symbolic");
    EXPECT_NE(Row(2).find("SETUP/CHOOSE DATABASE"), std::string::npos);
}

// A screen with nothing on a timer waits for the next key without looking by
// the clock; the menu's decoration and the name line's blink do look.
TEST(ProgramWaits, OnlyScreensWithATimerPollWhileTheyWait) {
    struct Case {
        const char* screen;
        // With two keys, as for the name line, counting starts when the second has been read.
        std::vector<std::string> keys;  // from the main menu to the screen
        bool polls;
    };
    const Case cases[] = {
        {"the main menu", {}, true},
        {"the page editor", {"2"}, false},
        {"the name line", {"2", KeyTab}, true},
        {"the information window", {"2", KeyF1}, false},
        {"the table viewer", {"3"}, false},
        {"setup's menu", {"1"}, false},
        {"a line typed in setup", {"1", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        TempDirectory directory;
        WriteFile("vRT.dbs", "T.VRT\r\n");
        WriteFile("T.VRT", SmallParameters);
        Script script;
        Platform platform = ScriptedPlatform(script);
        Console console{Screen{}, platform};
        for (const std::string& key : c.keys) Type(script, key);
        Pause(script, 10000);
        Type(script, KeyF12);  // ignored by every one of these screens
        int pollsAtScreen = 0;
        // Stays at -1 if F12 is never read, which keeps that case apart from a wait that made no
        // empty polls.
        int pollsWhileWaiting = -1;
        const int reachKeys = static_cast<int>(c.keys.size());
        // The count of empty polls is noted at the key that opens the screen and subtracted at
        // F12, leaving those of the ten-second wait. For the main menu no key comes before F12, so
        // the count runs from the start of the program.
        script.afterPoll = [&](const std::string& key) {
            if (!key.empty() && script.keysRead == reachKeys) pollsAtScreen = script.emptyPolls;
            if (key == KeyF12) pollsWhileWaiting = script.emptyPolls - pollsAtScreen;
        };
        try {
            RunProgram(console);
        } catch (const ScriptEnded&) {
        }
        ASSERT_GE(pollsWhileWaiting, 0) << "the last key was not read";
        if (c.polls) {
            // Ten seconds with more than 100 empty polls means looking more often than about every
            // 100 ms; it is a lower bound, not tied to the exact interval.
            EXPECT_GT(pollsWhileWaiting, 100);
        } else {
            EXPECT_EQ(pollsWhileWaiting, 0);
        }
    }
}

}  // namespace
}  // namespace vrt
