/*
 * Feeds lists of command-line flags to PlanFromFlags and compares the plan it returns, and the
 * problems it adds to a list, with those expected. The flags are applied in order, each to the
 * layout the ones before it left, while --after and --to belong to the flag right before them. One
 * test passes no flags, one a table of flags that succeed, and the last a run of mostly wrong
 * ones, where each failure is told and the rest still count.
 */
#include <gtest/gtest.h>

#include "data/LayoutPlanFixture.h"
#include "data/layout/text/LayoutFlags.h"
#include "data/layout/text/UnchangedPlan.h"

namespace vrt {
namespace {

// The number is the place a row or column has in the old layout, 0 for a new one; the order of the
// pairs is the new order. A case that leaves the rows or the columns alone can thus use the
// constant as it is.
const Places Days = {{1, "MON"}, {2, "TUE"}, {3, "WED"}};
const Places Hours = {{1, "9"}, {2, "10"}, {3, "11"}};

TEST(LayoutFlags, NoFlagChangesNothing) {
    std::vector<std::string> problems;
    EXPECT_TRUE(ChangesNothing(WeekLayout(), PlanFromFlags(WeekLayout(), {}, problems)));
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(LayoutFlags, EachFlagChangesTheLayoutAsTheOnesBeforeLeftIt) {
    // In the case that adds THU and then moves it, THU first stands fourth, --to 1 puts it on top,
    // and row 2 is then MON, which becomes MONDAY and keeps its old number 1.
    const struct {
        std::vector<LayoutFlag> flags;
        ExpectedPlan plan;
    } cases[] = {
        {{{"--rename-row", {"1", "MONDAY"}}}, {{{1, "MONDAY"}, {2, "TUE"}, {3, "WED"}}, Hours}},
        {{{"--rename-row", {"tue", "TUESDAY  "}}}, {{{1, "MON"}, {2, "TUESDAY"}, {3, "WED"}}, Hours}},
        {{{"--rename-row", {"3", "WEDNESDAY"}}}, {{{1, "MON"}, {2, "TUE"}, {3, "WEDNESDAY"}}, Hours}},
        // A title that is a number names its column before the number does.
        {{{"--rename-column", {"10", "TEN"}}}, {Days, {{1, "9"}, {2, "TEN"}, {3, "11"}}}},
        {{{"--rename-column", {"2", "TWO"}}}, {Days, {{1, "9"}, {2, "TWO"}, {3, "11"}}}},
        {{{"--add-row", {"THU"}}}, {{{1, "MON"}, {2, "TUE"}, {3, "WED"}, {0, "THU"}}, Hours}},
        {{{"--add-row", {"SUN"}}, {"--after", {"0"}}}, {{{0, "SUN"}, {1, "MON"}, {2, "TUE"}, {3, "WED"}}, Hours}},
        {{{"--add-row", {"HOL"}}, {"--after", {"Mon"}}}, {{{1, "MON"}, {0, "HOL"}, {2, "TUE"}, {3, "WED"}}, Hours}},
        {{{"--add-row", {"LAST"}}, {"--after", {"3"}}}, {{{1, "MON"}, {2, "TUE"}, {3, "WED"}, {0, "LAST"}}, Hours}},
        {{{"--add-column", {"8"}}, {"--after", {"0"}}}, {Days, {{0, "8"}, {1, "9"}, {2, "10"}, {3, "11"}}}},
        {{{"--add-column", {"12"}}}, {Days, {{1, "9"}, {2, "10"}, {3, "11"}, {0, "12"}}}},
        {{{"--remove-row", {"1"}}}, {{{2, "TUE"}, {3, "WED"}}, Hours}},
        {{{"--remove-row", {"TUE"}}}, {{{1, "MON"}, {3, "WED"}}, Hours}},
        {{{"--remove-column", {"3"}}}, {Days, {{1, "9"}, {2, "10"}}}},
        {{{"--move-row", {"1"}}, {"--to", {"3"}}}, {{{2, "TUE"}, {3, "WED"}, {1, "MON"}}, Hours}},
        {{{"--move-row", {"wed"}}, {"--to", {"mon"}}}, {{{3, "WED"}, {1, "MON"}, {2, "TUE"}}, Hours}},
        {{{"--move-row", {"2"}}, {"--to", {"2"}}}, {Days, Hours}},
        {{{"--move-column", {"11"}}, {"--to", {"2"}}}, {Days, {{1, "9"}, {3, "11"}, {2, "10"}}}},
        // The longest row title, held with its margin of 3.
        {{{"--row-title-width", {"9"}}, {"--column-width", {" 6 "}}}, {Days, Hours, 12, 6}},
        // One after another: the second remove names what is row 1 by then.
        {{{"--remove-row", {"1"}}, {"--remove-row", {"1"}}}, {{{3, "WED"}}, Hours}},
        {{{"--add-row", {"THU"}}, {"--move-row", {"thu"}}, {"--to", {"1"}}, {"--rename-row", {"2", "MONDAY"}}},
         {{{0, "THU"}, {1, "MONDAY"}, {2, "TUE"}, {3, "WED"}}, Hours}},
        {{{"--remove-column", {"9"}}, {"--remove-column", {"10"}}, {"--remove-column", {"11"}}}, {Days, {}}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const LayoutFlag& flag : c.flags) shown += flag.name + " " + testing::PrintToString(flag.values) + " ";
        // The cases have no names of their own, so the flags and their values tell which one
        // failed.
        SCOPED_TRACE(shown);
        std::vector<std::string> problems;
        // PlanFromFlags runs before the body of ExpectPlan, so problems is filled by the time the
        // next line reads it.
        ExpectPlan(PlanFromFlags(WeekLayout(), c.flags, problems), c.plan);
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
}

// Each flag that cannot be made is said, and the others are made.
TEST(LayoutFlags, SaysEveryFlagItCannotMake) {
    // Titles are matched without regard to letter case, so Am fits both AM and am and cannot name
    // one row.
    const DatabaseLayout old = MakeLayout("TWIN", {"AM", "am", "PM"}, {"1", "2"});
    // Fourteen flags give ten problems. A bad --after or --to is told once for the pair, and its
    // row is neither added nor moved. The --after behind the failed --add-column gets no message
    // of its own, while the --to that follows it does, having no move right before it. Only
    // --rename-column 2 TWO succeeds.
    const std::vector<LayoutFlag> flags = {
        {"--rename-row", {"Am", "X"}},
        {"--remove-row", {"NIGHT"}},
        {"--add-row", {"EVE"}},
        {"--after", {"9"}},
        {"--add-column", {"\xE2\x82\xAC"}},
        {"--after", {"1"}},
        {"--to", {"1"}},
        {"--move-column", {"1"}},
        {"--move-row", {"PM"}},
        {"--to", {"5"}},
        {"--column-width", {"wide"}},
        {"--rename-column", {"2", "TWO"}},
        {"--frobnicate", {}},
        {"--remove-row", {}},
    };
    std::vector<std::string> problems;
    const LayoutPlan plan = PlanFromFlags(old, flags, problems);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "--rename-row: row \"Am\" names 2 rows: 1 \"AM\" and 2 \"am\"",
                            "--remove-row: no row \"NIGHT\"; the rows are 1 \"AM\", 2 \"am\", and 3 \"PM\"",
                            "--add-row --after: no row \"9\"; the rows are 1 \"AM\", 2 \"am\", and 3 \"PM\"",
                            "--add-column \"\xE2\x82\xAC\": character U+20AC has no code page 437 form",
                            "--to goes right after --move-row or --move-column",
                            "--move-column 1 needs --to M after it",
                            "--to: no row \"5\"; the rows are 1 \"AM\", 2 \"am\", and 3 \"PM\"",
                            "--column-width needs a whole number, not \"wide\"",
                            "--frobnicate is not a flag of layout",
                            "--remove-row takes 1 value",
                        }));
    // TWO is the one change left in the plan: a flag that fails leaves no half of itself behind,
    // such as EVE at the end.
    ExpectPlan(plan, {{{1, "AM"}, {2, "am"}, {3, "PM"}}, {{1, "1"}, {2, "TWO"}}});
}

}  // namespace
}  // namespace vrt
