#include <gtest/gtest.h>

#include "data/DataFixture.h"
#include "data/layout/text/LayoutChecks.h"

namespace vrt {
namespace {

std::vector<std::string> Titles(int count, const std::string& title) {
    return std::vector<std::string>(static_cast<std::size_t>(count), title);
}

std::vector<std::string> Rows18() {
    std::vector<std::string> rows = {"CAF\x90 AU LAIT", "O\x02K"};
    rows.resize(18, "R");
    return rows;
}

// The layouts hold rowTitleWidth as the parameter file does, the longest row
// title and 3; the messages give row-title-width as the layout's text does,
// the longest row title.

// The most that setup lets through passes: 17 rows of 40-character titles,
// 100 columns in the 35 left of the screen, each title a blank short of it.
TEST(LayoutChecks, TheLargestLayoutSetupMakesPasses) {
    EXPECT_EQ(
        LayoutProblems(MakeLayout("BIG", Titles(17, std::string(40, 'R')), Titles(100, std::string(34, 'C')), 43, 35)),
        std::vector<std::string>{});
    // And the least: titles may be empty, and with columns 1 wide must be.
    EXPECT_EQ(LayoutProblems(MakeLayout("LEAST", {""}, {""}, 4, 1)), std::vector<std::string>{});
    // Blanks after a title need no room; each title here fills its width.
    EXPECT_EQ(LayoutProblems(MakeLayout("BLANKS", {"ABCDE   "}, {"AB      "}, 8, 3)), std::vector<std::string>{});
}

TEST(LayoutChecks, RefusesWhatTheFileCannotHoldOrTheScreensShow) {
    const struct {
        DatabaseLayout layout;
        std::vector<std::string> problems;
    } cases[] = {
        {MakeLayout("A", {}, {"1"}), {"no rows left; a database has 1 to 17 rows"}},
        {MakeLayout("A", Titles(18, "R"), {"1"}), {"18 rows: a database has 1 to 17 rows"}},
        {MakeLayout("A", {"R"}, {}), {"no columns left; a database has 1 to 100 columns"}},
        {MakeLayout("A", {"R"}, Titles(101, "1")), {"101 columns: a database has 1 to 100 columns"}},
        {MakeLayout("A", {"R"}, {"1"}, 3, 4),
         {"row-title-width 0: it is 1 to 40 (the characters of the longest row title)"}},
        {MakeLayout("A", {"R"}, {"1"}, 44, 4),
         {"row-title-width 41: it is 1 to 40 (the characters of the longest row title)"}},
        {MakeLayout("A", {"R"}, {""}, 8, 0),
         {"column-width 0: beside row-title-width 5 it is 1 to 70 (row-title-width and column-width together are at "
          "most 75)"}},
        {MakeLayout("A", {"R"}, {"1"}, 8, 71),
         {"column-width 71: beside row-title-width 5 it is 1 to 70 (row-title-width and column-width together are at "
          "most 75)"}},
        {MakeLayout("A", {"WEDNESDAY"}, {"1"}, 8, 4),
         {"row 1 \"WEDNESDAY\" has 9 characters: it needs row-title-width 9, not 5"}},
        {MakeLayout("A", {"R"}, {"9", "10"}, 8, 2),
         {"column 2 \"10\" has 2 characters: it needs column-width 3, not 2"}},
        {MakeLayout("A", {std::string(41, 'R')}, {"1"}, 43, 4),
         {"row 1 \"" + std::string(41, 'R') +
          "\" has 41 characters: it needs row-title-width 41, more than the 40 the screen allows"}},
        {MakeLayout("A", {"R"}, {std::string(70, 'C')}, 8, 70),
         {"column 1 \"" + std::string(70, 'C') +
          "\" has 70 characters: it needs column-width 71, more than the 70 the screen allows"}},
        {MakeLayout("A", {"MO\x01N", "TUE\x7F", std::string("WED\0", 4)}, {"1"}),
         {"row 1 \"MO\\x01N\" holds control characters", "row 2 \"TUE\\x7F\" holds control characters",
          "row 3 \"WED\\x00\" holds control characters"}},
        {MakeLayout("A", {"R"}, {"1"}, 50, 80),
         {"row-title-width 47: it is 1 to 40 (the characters of the longest row title)",
          "column-width 80: it is 1 to 74 (row-title-width and column-width together are at most 75)"}},
        // Every problem at once, code page 437 letters shown in UTF-8.
        {MakeLayout("A", Rows18(), {"\x84XYZ", "1"}, 10, 3),
         {"18 rows: a database has 1 to 17 rows",
          "row 1 \"CAF\u00c9 AU LAIT\" has 12 characters: it needs row-title-width 12, not 7",
          "row 2 \"O\\x02K\" holds control characters",
          "column 1 \"\u00e4XYZ\" has 4 characters: it needs column-width 5, not 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.layout.rowTitles) + " " + testing::PrintToString(c.layout.columnTitles));
        EXPECT_EQ(LayoutProblems(c.layout), c.problems);
    }
}

}  // namespace
}  // namespace vrt
