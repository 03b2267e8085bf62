#include "menu/MainMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "console/Clock.h"
#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "menu/MenuDecoration.h"

namespace vrt {
namespace {

// The menu's central area, which the decoration must leave alone.
constexpr int CentreTop = 8, CentreBottom = 19, CentreLeft = 19, CentreRight = 62;

// Both ends count, so the area is 12 rows by 44 columns.
bool InCentre(int row, int column) {
    return row >= CentreTop && row <= CentreBottom && column >= CentreLeft && column <= CentreRight;
}

// One menu on a scripted keyboard; fresh for every case of a table.
struct MenuRun {
    // These three must stay declared in this order, because platform is built on script and
    // console on platform. Tests also replace callbacks of platform after the console exists, so
    // the console has to work through this object and not a copy of it.
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};

    int Run(const std::string& parameterFileName = "T.VRT") { return MainMenu(console, parameterFileName, 1); }
    // Runs with no key at all for ms, until the script ends it.
    void Idle(double ms) {
        // With no key typed MainMenu has nothing to return, so the exception is the expected end
        // and the screen can be examined afterwards.
        script.idleAfterEndMs = ms;
        EXPECT_THROW(Run(), ScriptEnded);
    }
    std::string Text(int row, int column, int length) const {
        // Columns count from 1 but the string from 0, hence the minus 1.
        return ScreenRowText(console.screen, row).substr(column - 1, length);
    }
    std::string Centre(int row) const { return Text(row, CentreLeft, CentreRight - CentreLeft + 1); }
    // The number of the clock tick that ms falls in. The offset is in seconds, so ms is divided by
    // 1000 before both are turned into ticks and rounded down.
    double Tick(double ms) const { return std::floor((script.midnightOffset + ms / 1000) * TicksPerSecond); }
};

// Rows 8 to 19, columns 19 to 62, as the menu draws them.
std::vector<std::string> CentrePicture(const std::string& fileName) {
    std::vector<std::string> rows = {
        "",
        "   VRT.EXE: ORN 2-DIMENSIONAL DATABASES",
        "        Marks on a grid, per page",
        "",
        "   1   SETUP/CHOOSE DATABASE",
        "",
        "   2   EDIT DATABASE " + fileName,
        "                          > Press a number",
        "   3   VIEW DATABASE " + fileName,
        "",
        "   4   EXIT PROGRAM        [F1] Information",
        "",
    };
    // The literals leave out their trailing blanks. Padding to 44 characters makes each row
    // comparable with a whole row of the area, so stray characters to the right of a text are
    // noticed too.
    for (std::string& row : rows) row.resize(CentreRight - CentreLeft + 1, ' ');
    return rows;
}

void ExpectCentreShows(const MenuRun& run, const std::string& fileName) {
    const std::vector<std::string> picture = CentrePicture(fileName);
    for (int row = CentreTop; row <= CentreBottom; ++row) {
        EXPECT_EQ(run.Centre(row), picture[row - CentreTop]) << "row " << row;
    }
}

// ---- drawing ----

TEST(MainMenu, AFileNameTooLongForTheBoxIsCutInsideIt) {
    // The label before the name takes 21 of the 44 columns, which leaves 23. A name of 23
    // characters fits whole; one of 24 keeps its first 20 and gets three dots, which is 23 again.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {std::string(19, 'N') + ".VRT", std::string(19, 'N') + ".VRT"},  // 23 characters: up to the edge
        {std::string(20, 'N') + ".VRT", std::string(20, 'N') + "..."},
        {std::string(251, 'N') + ".VRT", std::string(20, 'N') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        MenuRun run;
        Type(run.script, "1", 100);
        ASSERT_EQ(run.Run(c.name), 1);
        ExpectCentreShows(run, c.shown);
    }
}

TEST(MainMenu, DrawsTheMenuInItsColoursOverTheBackgroundLeftBefore) {
    for (int background : {0, 1}) {
        SCOPED_TRACE("background " + std::to_string(background));
        MenuRun run;
        // The colour set before the run is what the menu finds, and the cells marked onBackground
        // must keep its background.
        SetColour(run.console.screen, 7, background);
        Type(run.script, "1", 100);
        ASSERT_EQ(run.Run(), 1);
        ExpectCentreShows(run, "T.VRT");

        // The background starts at bit 4 of an attribute: background 1 gives 16, so the white
        // title is expected as 15 | 16 = 31. The prompt, the numbers, the labels and the file name
        // have fixed attributes that must not change with it.
        const int onBackground = background << 4;
        const struct {
            int row;
            int column;
            std::string text;
            int attribute;
        } cells[] = {
            {9, 22, "VRT.EXE: ORN 2-DIMENSIONAL DATABASES", 15 | onBackground},
            {10, 27, "Marks on a grid, per page", 15 | onBackground},
            {15, 45, "> Press a number", 0x0F},
            {12, 21, " 1 ", 0x5F},
            {14, 21, " 2 ", 0x5F},
            {16, 21, " 3 ", 0x5F},
            {18, 21, " 4 ", 0x5F},
            {12, 24, "  SETUP/CHOOSE DATABASE", 0x0F},
            {14, 24, "  EDIT DATABASE ", 0x0F},
            {14, 40, "T.VRT", 0x0A},
            {16, 24, "  VIEW DATABASE ", 0x0F},
            {16, 40, "T.VRT", 0x0A},
            {18, 24, "  EXIT PROGRAM        [F1] Information", 0x0F},
            // the cleared screen around the text keeps the old background
            {8, 19, "    ", 7 | onBackground},
            {11, 30, "    ", 7 | onBackground},
            {19, 59, "    ", 7 | onBackground},
        };
        for (const auto& c : cells) {
            EXPECT_EQ(run.Text(c.row, c.column, c.text.size()), c.text) << "row " << c.row << " column " << c.column;
            for (int i = 0; i < static_cast<int>(c.text.size()); ++i) {
                EXPECT_EQ(ReadScreenColour(run.console.screen, c.row, c.column + i), c.attribute)
                    << "row " << c.row << " column " << c.column + i;
            }
        }
    }
}

TEST(MainMenu, WithoutAParameterFileTheLabelsStandAlone) {
    MenuRun run;
    Type(run.script, "4", 100);
    ASSERT_EQ(run.Run(""), 4);
    ExpectCentreShows(run, "");
}

// ---- choices ----

TEST(MainMenu, ChoiceKeysReturnAtOnce) {
    const struct {
        std::string key;
        int choice;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {KeyEnter, 3}};
    for (const auto& c : cases) {
        MenuRun run;
        Type(run.script, c.key, 300);
        EXPECT_EQ(run.Run(), c.choice) << "key " << static_cast<int>(c.key[0]);
        // The key arrives at 300 ms; the 5 ms leave room for the polls but not for a sweep or a
        // pause.
        EXPECT_LT(run.script.nowMs, 300 + 5) << "no wait after the key";
        EXPECT_EQ(run.script.keysDiscarded, 0);
    }
}

MouseEvent PressAt(int row, int column) { return {MouseAction::Press, row, column}; }

// A press anywhere from a choice's number to the end of its label chooses it.
TEST(MainMenu, AClickOnAChoiceChoosesIt) {
    const struct {
        int row;
        int column;
        int choice;
    } cases[] = {
        {12, 21, 1}, {12, 26, 1}, {12, 46, 1},  // " 1 " to "...DATABASE"
        {14, 21, 2}, {14, 44, 2},               // to the end of T.VRT
        {16, 23, 3}, {16, 44, 3},
        {18, 22, 4}, {18, 37, 4},  // to "...PROGRAM"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.column));
        MenuRun run;
        Type(run.script, MouseKey(PressAt(c.row, c.column)), 300);
        EXPECT_EQ(run.Run(), c.choice);
        EXPECT_LT(run.script.nowMs, 300 + 5) << "no wait after the click";
        EXPECT_EQ(run.script.keysDiscarded, 0);
    }
}

// A click beside the choices, a release and the wheel are neither a choice
// nor an unlisted key: no sweep, the keys after them are taken at once; a
// paste is refused with one tone, the keys it holds never read as choices.
TEST(MainMenu, ClicksBesideTheChoicesTheWheelAndPastesChooseNothing) {
    const struct {
        const char* name;
        std::string key;
        int buzzes;
    } cases[] = {
        {"left of a number", MouseKey(PressAt(12, 20)), 0},
        {"past a label", MouseKey(PressAt(12, 47)), 0},
        {"past the file name", MouseKey(PressAt(14, 45)), 0},
        {"between the rows", MouseKey(PressAt(13, 30)), 0},
        {"between EXIT PROGRAM and [F1]", MouseKey(PressAt(18, 40)), 0},
        {"the title", MouseKey(PressAt(9, 30)), 0},
        {"a release on a choice", MouseKey({MouseAction::Release, 12, 22}), 0},
        {"the wheel on a choice", MouseKey({MouseAction::WheelDown, 14, 30}), 0},
        {"a paste of a choice", PasteKey("4\r"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        Type(run.script, c.key, 100);
        Type(run.script, "2", 100);
        EXPECT_EQ(run.Run(), 2);
        EXPECT_EQ(run.script.keysDiscarded, 0);
        EXPECT_EQ(run.script.buzzes, c.buzzes);
        EXPECT_LT(run.script.nowMs, 200 + 5);
    }
}

// ---- the prompt sweep ----

// Which cells of row 15, columns 43 to 60, show in colour 13 on 0.
std::string SweptCells(const Screen& screen) {
    // One letter per cell, 18 in all, so that a sweep's progress can be compared as a string.
    std::string cells;
    for (int column = 43; column <= 60; ++column) cells += ReadScreenColour(screen, 15, column) == 0x0D ? 'M' : '.';
    return cells;
}

TEST(MainMenu, AnUnlistedKeyRunsOneSweepOfNineteenTicksAndLosesKeysMeanwhile) {
    for (const std::string& key : {std::string("5"), KeyEsc, KeyLeft, KeyF5, KeyTab, std::string("x")}) {
        SCOPED_TRACE("key " + std::to_string(static_cast<unsigned char>(key.back())));
        MenuRun run;
        std::vector<std::string> seenAtEachTick;
        std::vector<double> tickTimes;
        // The sweep drops typed keys once per tick, so this callback serves as a probe for each
        // tick. It records the screen and the time before it passes the call on. The capture takes
        // the old callback before the assignment replaces it, so inner still does the real
        // discarding.
        run.platform.discardTypedAhead = [&run, &seenAtEachTick, &tickTimes, inner = run.platform.discardTypedAhead] {
            seenAtEachTick.push_back(SweptCells(run.console.screen));
            tickTimes.push_back(run.script.nowMs);
            inner();
        };
        // The gaps add up: the keys come at 100, 400, 700 and 1500 ms. Nineteen ticks last about
        // 1040 ms, so the second and third key fall within the sweep and the fourth after it.
        Type(run.script, key, 100);
        Type(run.script, "2", 300);  // typed during the sweep: lost
        Type(run.script, "4", 300);  // lost as well
        Type(run.script, "1", 800);  // at 1500 ms, after the sweep
        EXPECT_EQ(run.Run(), 1);
        EXPECT_EQ(run.script.keysDiscarded, 2);

        // One cell per tick, left to right, and a last tick that only ends the sweep.
        ASSERT_EQ(seenAtEachTick.size(), 19u);
        for (int k = 0; k < 19; ++k) {
            // Call k sees the k cells coloured by the calls before it: none at k = 0, all 18 at k
            // = 18.
            EXPECT_EQ(seenAtEachTick[k], std::string(k, 'M') + std::string(18 - k, '.')) << "tick " << k + 1;
            // The sweep waits for the next tick to begin, so its first call falls one tick after
            // the key's, and no tick is skipped or used twice.
            EXPECT_EQ(run.Tick(tickTimes[k]), run.Tick(100) + k + 1) << "tick " << k + 1;
        }
        EXPECT_EQ(run.Text(15, 43, 18), "  > Press a number") << "the sweep keeps the characters";
    }
}

TEST(MainMenu, SweepsAlternateLightMagentaAndWhite) {
    MenuRun run;
    std::vector<int> colours;
    run.platform.present = [&run, &colours](const Screen& shown) {
        const int colour = ReadScreenColour(shown, 15, 60);
        // Column 60 is the last cell a sweep reaches. Only changes are kept, so each finished
        // sweep adds one entry.
        if (colours.empty() || colours.back() != colour) colours.push_back(colour);
        ++run.script.presents;
    };
    Type(run.script, "5", 100);  // each sweep lasts about 1040 ms
    Type(run.script, "5", 1400);
    Type(run.script, "5", 1400);
    Type(run.script, "2", 1400);
    EXPECT_EQ(run.Run(), 2);
    // The first 0x0F is the prompt as drawn; the three sweeps then add magenta, white and magenta.
    EXPECT_EQ(colours, (std::vector<int>{0x0F, 0x0D, 0x0F, 0x0D}));
}

TEST(MainMenu, InformationKeysOpenTheWindowThenSweep) {
    // A click on "[F1] Information", at its first and its last column, too.
    for (const std::string& key : {KeyF1, std::string("h"), std::string("H"), MouseKey(PressAt(18, 46)),
                                   MouseKey(PressAt(18, 61))}) {
        SCOPED_TRACE("key " + std::to_string(static_cast<unsigned char>(key.back())));
        MenuRun run;
        bool windowSeen = false;
        const std::vector<std::string> picture = CentrePicture("T.VRT");
        run.platform.present = [&](const Screen& shown) {
            if (ScreenRowText(shown, 9).substr(CentreLeft - 1, picture[1].size()) != picture[1]) windowSeen = true;
        };
        Type(run.script, key, 100);
        Type(run.script, "1", 200);  // the window is open: no choice
        Type(run.script, KeyF1, 200);  // closes it
        Type(run.script, "3", 2000);
        EXPECT_EQ(run.Run(), 3);
        EXPECT_TRUE(windowSeen);
        ExpectCentreShows(run, "T.VRT");
        EXPECT_EQ(SweptCells(run.console.screen), std::string(18, 'M')) << "one sweep after the window closed";
    }
}

// ---- the decoration ----

TEST(MainMenu, DecorationKeepsToTheEdgeBandAtItsPace) {
    // The pace holds whatever a poll costs, also a poll that waits a whole
    // frame of the terminal.
    for (double pollCostMs : {1.0, 0.25, 4.0, 17.0}) {
        SCOPED_TRACE("poll cost " + std::to_string(pollCostMs) + " ms");
        MenuRun run;
        run.script.pollCostMs = pollCostMs;
        Screen first;
        std::uint64_t firstVersion = 0;
        double firstMs = 0;
        run.platform.present = [&](const Screen& shown) {
            // Version 0 stands for no screen seen yet. The first one presented is the reference
            // for the centre and the start of the measurement.
            if (firstVersion == 0) {
                first = shown;
                firstVersion = shown.version;
                firstMs = run.script.nowMs;
            }
        };
        run.Idle(10000);
        const Screen& screen = run.console.screen;
        // The rise of version is taken as the number of characters drawn, so the figure holds only
        // while each drawn character raises it by exactly one.
        const double perSecond = (screen.version - firstVersion) / ((run.script.nowMs - firstMs) / 1000);
        EXPECT_NEAR(perSecond, DecorationCharactersPerSecond, DecorationCharactersPerSecond / 20);

        int bandCells = 0;
        int changed = 0;
        std::set<int> attributes;
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                const Cell cell = CellAt(screen, row, column);
                if (InCentre(row, column)) {
                    EXPECT_EQ(cell, CellAt(first, row, column)) << "row " << row << " column " << column;
                    continue;
                }
                ++bandCells;
                if (cell != Cell{32, 7}) ++changed;
                EXPECT_GE(cell.code, 30);
                EXPECT_LE(cell.code, 210);
                attributes.insert(cell.attribute);
            }
        }
        ExpectCentreShows(run, "T.VRT");
        // 15000 characters over 1472 cells: every one, to the screen's corners, is hit.
        EXPECT_EQ(bandCells, 25 * 80 - 12 * 44);
        // Each cell is hit about ten times on average. The five spare cells allow for a missed
        // one, and for a drawn character that looks untouched because it is a blank, code 32, in
        // attribute 7.
        EXPECT_GE(changed, bandCells - 5);
        // Foregrounds 0 to 15 on backgrounds 0 to 7, never blinking.
        EXPECT_GE(attributes.size(), 120u);
        // The set is sorted, so its last entry is the largest attribute; below 128 the blink bit
        // is clear.
        EXPECT_LT(*attributes.rbegin(), 128);
    }
}

TEST(MainMenu, EachDisplayStartsItsOwnRandomSequence) {
    // The band after one second of a display that starts at the given tick.
    auto bandAt = [](double tick) {
        MenuRun run;
        // Half a tick is added so that rounding down gives this very tick, even with a small
        // floating point error.
        run.script.midnightOffset = (tick + 0.5) / TicksPerSecond;
        run.Idle(1000);
        std::string band;
        // Only characters are compared. The centre is the same in every run, so a difference can
        // come only from the band.
        for (int row = 1; row <= ScreenRows; ++row) band += ScreenRowText(run.console.screen, row);
        return band;
    };
    const double tick = 36000 * TicksPerSecond;
    // The same starting tick must repeat the band exactly, so nothing but the clock may feed the
    // random sequence.
    EXPECT_EQ(bandAt(tick), bandAt(tick));
    EXPECT_NE(bandAt(tick), bandAt(tick + 1));
}

}  // namespace
}  // namespace vrt

namespace vrt {
namespace {

// A note kept for the menu (a change cut off and put right) is shown on row
// 25 and stays readable while the decoration sparkles over the rest.
TEST(MainMenu, APendingNoteStaysOnRow25WhileTheMenuSparkles) {
    MenuRun run;
    run.console.pendingNote = "A change cut off at 10:42 was finished: page 3's name line";
    run.Idle(3000);
    EXPECT_EQ(ScreenRowText(run.console.screen, ScreenRows).substr(0, 58),
              "A change cut off at 10:42 was finished: page 3's name line");
    EXPECT_EQ(run.console.pendingNote, "");
    // Without a note row 25 is sparkled over like any other edge row.
    MenuRun plain;
    plain.Idle(3000);
    EXPECT_NE(ScreenRowText(plain.console.screen, ScreenRows), std::string(ScreenColumns, ' '));
}

}  // namespace
}  // namespace vrt
