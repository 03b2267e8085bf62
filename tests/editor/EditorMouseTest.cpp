// The mouse in the page editor: a click on a cell puts the cursor there and
// sets or clears the cell, as Enter; the wheel turns the pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorRun.h"
#include "grid/GridDrawing.h"

namespace vrt {
namespace {

// 2 rows by 3 columns of width 4 from column 8: blocks at 8, 12 and 16,
// marks at 9, 13 and 17, on screen rows 2 and 3.
DatabaseLayout SmallLayout() { return MakeLayout(2, 8, 3, 4); }

std::string Record(const std::string& row1, const std::string& row2) {
    return row1 + row2 + std::string(NameWidth + DepartmentWidth, '\0');
}

std::string Click(int row, int column) { return MouseKey({MouseAction::Press, row, column}); }
std::string Release(int row, int column) { return MouseKey({MouseAction::Release, row, column}); }
const std::string WheelUp = MouseKey({MouseAction::WheelUp, 5, 5});
const std::string WheelDown = MouseKey({MouseAction::WheelDown, 5, 5});

TEST(EditorMouse, AClickOnACellSetsOrClearsItAndPutsTheCursorThere) {
    const struct {
        const char* what;
        std::vector<std::string> keys;
        std::string after;  // "" when nothing was written
        int starRow, starColumn;  // the cursor's left star at the end
    } cases[] = {
        {"on a cell's mark", {Click(3, 13)}, Record("   ", " \x02 "), 3, 12},
        {"on the first column of a cell's block", {Click(2, 8)}, Record("\x02  ", "   "), 2, 8},
        {"on the last column of a cell's block", {Click(2, 11)}, Record("\x02  ", "   "), 2, 8},
        {"on the last cell's last column", {Click(3, 19)}, Record("   ", "  \x02"), 3, 16},
        {"twice on the same cell", {Click(2, 17), Click(2, 16)}, Record("   ", "   "), 2, 16},
        {"a release alone does nothing", {Release(2, 13)}, "", 2, 8},
        {"right of the grid", {Click(2, 20)}, "", 2, 8},
        {"on the row titles", {Click(2, 7)}, "", 2, 8},
        {"on the column titles", {Click(1, 13)}, "", 2, 8},
        {"on the name line", {Click(4, 13)}, "", 2, 8},
        // The block goes: the click is the one cell's, and so is the Enter after it.
        {"a click drops the block", {KeyShiftRight, KeyShiftDown, Click(3, 17)}, Record("   ", "  \x02"), 3, 16},
        {"and Shift then begins a block at the clicked cell", {KeyShiftRight, Click(2, 13), KeyShiftRight, KeyEnter},
         Record(" \x02\x02", "   "), 2, 16},
        {"Enter after a click is the clicked cell's", {Click(3, 13), KeyEnter}, Record("   ", "   "), 3, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(SmallLayout());
        run.Keys(c.keys);
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), c.after);
        EXPECT_EQ(run.Char(c.starRow, c.starColumn), '*');
        EXPECT_EQ(run.Char(c.starRow, c.starColumn + 2), '*');
    }
}

// On the second column screen a click is on the columns it shows.
TEST(EditorMouse, AClickOnAnotherColumnScreenIsOnItsColumns) {
    EditorRun run(MakeLayout(1, 12, 10, 17));
    WriteFile("T.@#@", std::string(10, ' ') + std::string(55, 'n'));
    run.Keys({KeyRight, KeyRight, KeyRight, KeyRight, Click(2, 30)});
    EXPECT_FALSE(run.Runs());
    EXPECT_EQ(run.File(), std::string("     \x02    ") + std::string(55, 'n'));
    EXPECT_EQ(run.Row(24).substr(0, 24), "Record 1 of 1   page 2  ");
}

TEST(EditorMouse, TheWheelTurnsThePagesAsPageUpAndPageDown) {
    const struct {
        const char* what;
        std::vector<std::string> keys;
        const char* indicator;
    } cases[] = {
        {"down", {WheelDown}, "Record 2 of 3"},
        {"down past the last", {WheelDown, WheelDown, WheelDown}, "Record 3 of 3"},
        {"down and up", {WheelDown, WheelDown, WheelUp}, "Record 2 of 3"},
        {"up on the first", {WheelUp}, "Record 1 of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(SmallLayout());
        const std::string blank = Record("   ", "   ");
        WriteFile("T.@#@", blank + blank + blank);
        run.Keys(c.keys);
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.Row(24).substr(0, 13), c.indicator);
        EXPECT_EQ(run.File(), blank + blank + blank) << "the wheel writes nothing";
    }
}

}  // namespace
}  // namespace vrt
