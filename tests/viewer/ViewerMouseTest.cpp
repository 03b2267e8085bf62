// The mouse in the table viewer and its windows: the wheel turns the pages
// and the lines as Page Up and Page Down; in the totals a click is Enter on
// the cell clicked; in the list of a cell's pages a click chooses a line and
// a click on the chosen line shows its page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewerRun.h"

namespace vrt {
namespace {

constexpr std::uint8_t ChosenAttribute = 15 + 16 * 1;
constexpr std::uint8_t BodyAttribute = 0 + 16 * 7;

std::string Click(int row, int column) { return MouseKey({MouseAction::Press, row, column}); }
const std::string WheelUp = MouseKey({MouseAction::WheelUp, 10, 40});
const std::string WheelDown = MouseKey({MouseAction::WheelDown, 10, 40});

std::string BodyText(const Screen& screen, int row) { return ScreenRowText(screen, row).substr(9, 55); }

// Three rows, three columns of width 4 beside row titles of 6: blocks at 6,
// 10 and 14 on screen rows 2 to 4. Cell (1, 1) is marked by every page,
// (2, 2) by the first only.
DatabaseLayout Layout() { return TestLayout(3, 6, 3, 4, {"A", "BB", "CCC"}); }
std::string Pages(int count) {
    std::vector<PageRecord> pages;
    for (int n = 1; n <= count; ++n) {
        std::vector<std::pair<int, int>> marks{{1, 1}};
        if (n == 1) marks.push_back({2, 2});
        pages.push_back(TestPage(Layout(), "P" + std::to_string(n), "D", marks));
    }
    return PageFileBytes(pages);
}

TEST(ViewerMouse, TheWheelTurnsThePages) {
    const struct {
        const char* what;
        std::vector<std::string> keys;
        const char* indicator;
    } cases[] = {
        {"down", {WheelDown}, "Record 2 of 3"},
        {"down past the last", {WheelDown, WheelDown, WheelDown}, "Record 3 of 3"},
        {"down and up", {WheelDown, WheelDown, WheelUp}, "Record 2 of 3"},
        {"a click on the page does nothing", {WheelDown, Click(2, 7)}, "Record 2 of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(Layout());
        run.WritePages(Pages(3));
        run.Keys(c.keys);
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(run.Row(24).substr(0, 13), c.indicator);
    }
}

// A click on a cell of the totals moves the cursor there and lists its
// pages, as Enter there does; on a cell no page marks it sounds the tone,
// and off the cells it does nothing.
TEST(ViewerMouse, AClickOnACellOfTheTotalsIsEnterOnIt) {
    const struct {
        const char* what;
        int row, column;
        std::string heading;  // "" for no list
        int buzzes;
    } cases[] = {
        {"on the count of a cell", 2, 9, " 3 pages mark R1 / A", 0},
        {"on the first column of a cell's block", 3, 10, " 1 page marks R2 / BB", 0},
        {"on a cell no page marks", 2, 13, "", 1},
        {"right of the grid", 2, 18, "", 0},
        {"on the row titles", 3, 5, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(Layout());
        run.WritePages(Pages(3));
        Screen after;
        run.beforeKey[3] = [&run, &after] { after = run.console.screen; };
        run.Keys({KeyF6, Click(c.row, c.column), "x"});
        EXPECT_FALSE(run.Returns());
        if (c.heading.empty()) {
            EXPECT_NE(ReadScreenColour(after, 4, 20), BodyAttribute) << "no window";
            EXPECT_EQ(ScreenRowText(after, 5).substr(0, 6), "TOTALS");
        } else {
            EXPECT_EQ(BodyText(after, 3), FitField(c.heading, 55));
        }
        EXPECT_EQ(run.script.buzzes, c.buzzes);
    }
}

// The list of cell (1, 1) of 25 pages: lines on rows 4 to 12, the first
// chosen. A click chooses a line, a second click on it shows its page; a
// click off the lines does nothing; the wheel moves by nine lines.
TEST(ViewerMouse, AClickChoosesALineOfTheListAndASecondClickShowsItsPage) {
    const struct {
        const char* what;
        std::vector<std::string> keys;  // after F6 and Enter
        int chosen;                     // the page chosen before the last key
        int shown;                      // the page the viewer shows at the end; 0: the list still open
    } cases[] = {
        {"a click on the third line", {Click(6, 20)}, 1, 0},
        {"a click on the chosen line", {Click(6, 20), Click(6, 40)}, 3, 3},
        {"a click on the first line, chosen at the start", {Click(4, 10)}, 1, 1},
        {"two clicks on two lines", {Click(6, 20), Click(8, 20)}, 3, 0},
        {"a click on the heading", {Click(3, 20), KeyEnter}, 1, 1},
        {"a click beside the window", {Click(6, 9), KeyEnter}, 1, 1},
        {"the wheel down, a click on its first line", {WheelDown, Click(4, 20)}, 10, 10},
        {"the wheel down twice and up", {WheelDown, WheelDown, WheelUp, KeyEnter}, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(Layout());
        run.WritePages(Pages(25));
        Screen before;
        const int last = 2 + static_cast<int>(c.keys.size());
        run.beforeKey[last] = [&run, &before] { before = run.console.screen; };
        run.Keys({KeyF6, KeyEnter});
        run.Keys(c.keys);
        EXPECT_FALSE(run.Returns());
        const std::string chosen = "P" + std::to_string(c.chosen) + " ";
        bool chosenShown = false;
        for (int row = 4; row <= 12; ++row) {
            if (ReadScreenColour(before, row, 20) != ChosenAttribute) continue;
            chosenShown = BodyText(before, row).find(chosen) != std::string::npos;
        }
        EXPECT_TRUE(chosenShown) << "page " << c.chosen << " chosen before the last key";
        if (c.shown == 0) {
            EXPECT_EQ(BodyText(run.console.screen, 3).substr(0, 15), " 25 pages mark ") << "the list still open";
        } else {
            EXPECT_EQ(run.page.name, FitField("P" + std::to_string(c.shown), NameWidth));
            EXPECT_NE(run.Row(21).find("down/up through database"), std::string::npos) << "the viewer shows it";
        }
    }
}

}  // namespace
}  // namespace vrt
