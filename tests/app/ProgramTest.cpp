#include <gtest/gtest.h>

#include <filesystem>

#include "app/Program.h"
#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "support/TempDirectory.h"

namespace vrt {
namespace {

struct ProgramFixture : testing::Test {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};

    // Runs the whole program until it ends or the script is used up.
    bool RunsToTheEnd() {
        try {
            RunProgram(console);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    std::string Row(int row) { return ScreenRowText(console.screen, row); }
};

constexpr const char* SmallParameters = "T.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n";

TEST_F(ProgramFixture, FirstStartMakesAnEmptyPointerFileAndGoesToSetup) {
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
    StartUp(console, state);
    EXPECT_EQ(state.haveDatabase, 1);
    EXPECT_EQ(state.layout.parameterFileName, "");
    LoadLayout(state);
    EXPECT_EQ(state.layout.pageFileName, "");
    EXPECT_EQ(state.layoutProblem, "");
}

TEST_F(ProgramFixture, MissingParameterFileLeadsFromEveryChoiceToTheNoDataScreen) {
    for (const char* choice : {"1", "2", "3"}) {
        WriteFile("vRT.dbs", "MISSING.VRT\r\n");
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
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 20), 0x0F);
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 21), 0x0A) << "the name in light green";
    EXPECT_EQ(ReadScreenColour(console.screen, 1, 31), 0x0A);
    EXPECT_EQ(ReadScreenColour(console.screen, 2, 1), 0x0F);
    EXPECT_EQ(console.screen.cursorRow, 3);
}

TEST_F(ProgramFixture, RefusedParameterFileIsNamedAndNotUsed) {
    WriteFile("vRT.dbs", "BAD.VRT\r\n");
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
    EXPECT_EQ(std::filesystem::file_size("T.@#@"), 0u);
}

TEST_F(ProgramFixture, ChoiceFourScrollsAwayAndEnds) {
    WriteFile("vRT.dbs", "T.VRT\r\n");
    WriteFile("T.VRT", SmallParameters);
    Type(script, "4");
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
    EXPECT_EQ(ScreenRowText(seen, 24), std::string(ScreenColumns, ' '));
    EXPECT_EQ(ReadScreenColour(seen, 24, 1), 0x00) << "rows come in black";
    EXPECT_EQ(steps, 25) << "each of the 25 steps is shown";
}

}  // namespace
}  // namespace vrt
