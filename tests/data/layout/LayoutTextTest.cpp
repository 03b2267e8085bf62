/*
 * Checks the text form of a layout in both directions: LayoutText writes a layout as lines to
 * edit, and PlanFromText reads such lines against the old layout and gives a plan. The tests first
 * fix the written text, then show that reading it back changes nothing, then edit it in many ways
 * and compare the plans. The last test gives lines that cannot be read and expects a numbered
 * problem for each, with the good lines still taken.
 */
#include <gtest/gtest.h>

#include "data/LayoutPlanFixture.h"
#include "data/layout/text/LayoutText.h"
#include "data/layout/text/UnchangedPlan.h"

namespace vrt {
namespace {

// WeekLayout's widths: its rowTitleWidth of 8 is a longest row title of 5.
const std::string Sizes = "row-title-width 5\ncolumn-width 4\n";
// A case that changes only the rows takes Columns as it is, and the other way round, so that its
// text shows just what is edited.
const std::string Rows = "row 1 MON\nrow 2 TUE\nrow 3 WED\n";
const std::string Columns = "column 1 9\ncolumn 2 10\ncolumn 3 11\n";

TEST(LayoutText, SaysWhatItIsThenTheWidthsRowsAndColumns) {
    // The whole text is compared, so a change to the opening lines or to the order of the parts
    // fails here.
    EXPECT_EQ(LayoutText(WeekLayout()),
              "# vrt layout of WEEK.VRT: edit the titles and the widths; move, add or remove lines.\n"
              "# A line keeps its marks by its number; a new line has - for its number: row - HOLIDAY.\n"
              "# A title is the rest of its line; a row title fits in row-title-width characters,\n"
              "# a column title in column-width - 1, and the two widths add up to 75 at most.\n" +
                  Sizes + Rows + Columns);
}

// Titles with blanks inside, before and after them, empty ones and code
// page 437 letters (0x82 is é) come back as they were: no change at all.
TEST(LayoutText, ReadsBackAsNoChange) {
    // EARLY SHIFT has 11 characters and just fills its width of 14 less the margin of 3. ONE does
    // the same at the small end, with titles of one character in widths of 4 and 2.
    const std::vector<DatabaseLayout> layouts = {
        WeekLayout(),
        MakeLayout("ODD", {"EARLY SHIFT", " INDENTED", "TRAILING  ", "", "CAF\x82"}, {"", "A B", "7 "}, 14, 5),
        MakeLayout("ONE", {"X"}, {"Y"}, 4, 2),
    };
    for (const DatabaseLayout& layout : layouts) {
        SCOPED_TRACE(layout.parameterFileName);
        std::vector<std::string> problems;
        const LayoutPlan plan = PlanFromText(layout, LayoutText(layout), problems);
        EXPECT_EQ(problems, std::vector<std::string>{});
        EXPECT_TRUE(ChangesNothing(layout, plan));
        // The titles are compared byte for byte as well: TRAILING is written without its two
        // blanks, yet has them again in the plan.
        EXPECT_EQ(plan.layout.rowTitles, layout.rowTitles);
        EXPECT_EQ(plan.layout.columnTitles, layout.columnTitles);
    }
    const DatabaseLayout odd = layouts[1];
    // One blank parts the number from the title, so INDENTED shows two. Blanks at the end are not
    // written, an empty title leaves the number alone on its line, and the byte 0x82 comes out as
    // UTF-8.
    EXPECT_NE(LayoutText(odd).find("\nrow 2  INDENTED\nrow 3 TRAILING\nrow 4\nrow 5 CAF\u00e9\n"), std::string::npos)
        << LayoutText(odd);
}

TEST(LayoutText, LinesGiveTheNewOrderAndTheirNumbersTheMarks) {
    // A text is read as the whole new layout: a row it leaves out is removed, and the order of the
    // lines is the new order. Where a tab and a blank follow the number, the tab is the separator
    // and the blank begins the title. A row-title-width of 9 is held as 12, with its margin of 3.
    const struct {
        const char* what;
        std::string text;
        ExpectedPlan plan;
    } cases[] = {
        {"as it is, in any letter case, with comments, empty lines and CR LF",
         "# mine\r\n\r\nROW 1 MON\r\nRow 2 TUE\r\n  row 3 WED\r\n" + Columns,
         {{{1, "MON"}, {2, "TUE"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"the widths left out stay",
         Rows + Columns,
         {{{1, "MON"}, {2, "TUE"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"renamed first, middle and last",
         Sizes + "row 1 MONDAY\nrow 2 TUESDAY EARLY\nrow 3 WEDS  \n" + Columns,
         {{{1, "MONDAY"}, {2, "TUESDAY EARLY"}, {3, "WEDS"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"a title after more than one blank begins with the rest",
         "row 1  MON\nrow 2\t TUE\nrow 3 WED\n" + Columns,
         {{{1, " MON"}, {2, " TUE"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"new rows first, in the middle and last",
         "row - SUN\nrow 1 MON\nrow - HOLIDAY\nrow 2 TUE\nrow 3 WED\nrow -   \n" + Columns,
         {{{0, "SUN"}, {1, "MON"}, {0, "HOLIDAY"}, {2, "TUE"}, {3, "WED"}, {0, ""}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"removed first",
         "row 2 TUE\nrow 3 WED\n" + Columns,
         {{{2, "TUE"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"removed in the middle",
         "row 1 MON\nrow 3 WED\n" + Columns,
         {{{1, "MON"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"removed last",
         "row 1 MON\nrow 2 TUE\n" + Columns,
         {{{1, "MON"}, {2, "TUE"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"moved: last to first, first to last",
         "row 3 WED\nrow 2 TUE\nrow 1 MON\n" + Columns,
         {{{3, "WED"}, {2, "TUE"}, {1, "MON"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"moved and renamed at once",
         "row 2 TUESDAY\nrow 1 MON\nrow 3 WED\n" + Columns,
         {{{2, "TUESDAY"}, {1, "MON"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
        {"columns added, removed, moved and renamed",
         Rows + "column - 8\ncolumn 3 11\ncolumn 1 NINE\n",
         {{{1, "MON"}, {2, "TUE"}, {3, "WED"}}, {{0, "8"}, {3, "11"}, {1, "NINE"}}}},
        {"the widths, in any order with the lines",
         Rows + "column-width 6\n" + Columns + "row-title-width 9\n",
         {{{1, "MON"}, {2, "TUE"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "11"}}, 12, 6}},
        {"every row gone", Sizes + Columns, {{}, {{1, "9"}, {2, "10"}, {3, "11"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems;
        const LayoutPlan plan = PlanFromText(WeekLayout(), c.text, problems);
        EXPECT_EQ(problems, std::vector<std::string>{});
        ExpectPlan(plan, c.plan);
        // Removing rows by leaving out their lines does not set force, not even when no row is
        // left.
        EXPECT_FALSE(plan.force);
    }
}

// A title that shows as it did keeps its bytes, its blanks after it too; an
// old title with a control byte in it is taken as typed.
TEST(LayoutText, ATitleThatShowsTheSameKeepsItsBytes) {
    const DatabaseLayout old = MakeLayout("K", {"LATE  ", "A\x01"}, {"X"});
    std::vector<std::string> problems;
    // LATE is what the old first title shows, so its 6 bytes stay, blanks included. For row 2 the
    // typed A replaces the two bytes A and 0x01.
    const LayoutPlan plan = PlanFromText(old, "row 1 LATE\nrow 2 A\ncolumn 1 X\n", problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(plan.layout.rowTitles, (std::vector<std::string>{"LATE  ", "A"}));
}

TEST(LayoutText, RefusesEveryLineItCannotRead) {
    const std::string text =
        "row 1 MON\n"
        "row 1 MONDAY\n"
        "row 4 THU\n"
        "row 0 NONE\n"
        "row x X\n"
        "row\n"
        "rows 2 TUE\n"
        "row - \xC5\x81\xC3\x93"
        "D\xC5\xB9\n"
        "row 3 \xFF\n"
        "column-width four\n"
        "column-width 6\n"
        "column-width 7\n"
        "row-title-width\n"
        "column 3 \xE2\x98\xBA\n";
    std::vector<std::string> problems;
    const LayoutPlan plan = PlanFromText(WeekLayout(), text, problems);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "line 2: row 1 is on line 1 too",
                            "line 3: there is no row 4 (the rows are 1 to 3)",
                            "line 4: there is no row 0 (the rows are 1 to 3)",
                            "line 5: \"x\" is neither a row number nor - for a new row",
                            "line 6: row needs its number, or - for a new row",
                            "line 7: \"rows\" is not row, column, row-title-width or column-width",
                            "line 8: the new row's title \"\xC5\x81\xC3\x93"
                            "D\xC5\xB9\": character U+0141 has no code page 437 form",
                            "line 9: row 3's title \"\xFF\": byte 1 is not UTF-8",
                            "line 10: column-width needs a whole number, not \"four\"",
                            "line 12: column-width is on line 11 too",
                            "line 13: row-title-width needs a whole number, not \"\"",
                            "line 14: column 3's title \"\xE2\x98\xBA\": character U+263A would be a control byte",
                        }));
    // The lines whose title could not be held keep their places, untitled.
    ExpectPlan(plan, {{{1, "MON"}, {0, ""}, {3, ""}}, {{3, ""}}, 8, 6});
}

}  // namespace
}  // namespace vrt
