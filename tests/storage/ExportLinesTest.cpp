/*
 * Checks the text lines written for a page: a centred heading, one line per row, then the name
 * line. A layout is turned into a form by MakeExportForm, and the row and block writers append to
 * a string using that form and a page record. The expected strings are spelled out blank by blank,
 * because field widths, cuts and fill characters are what the tests pin down. Rows count from 1
 * here, while the vectors inside layouts and pages count from 0.
 */
#include "storage/ExportLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/TestDatabase.h"

namespace vrt {
namespace {

using namespace std::string_literals;

// Starts from an empty string because AppendRowLine adds to what is there. The result has no line
// end, so the tests can compare the bare row; AppendPageBlock's output has CR LF after it.
std::string RowLine(const DatabaseLayout& layout, const PageRecord& page, int row) {
    std::string text;
    AppendRowLine(text, MakeExportForm(layout), page, row);
    return text;
}

// The layout is 2 rows, a row title field of 6, and 3 columns of 4. In row 2, columns 1 and 3 are
// marked, so the cells are ".X..", "....", ".X..". The block ends with an empty line that
// separates it from the next.
TEST(ExportLines, WorkedExampleBlock) {
    const DatabaseLayout layout = TestLayout(2, 6, 3, 4, {"A", "BB", "CCC"});
    const PageRecord page = TestPage(layout, "SMITH, J", "SALES", {{1, 2}, {2, 1}, {2, 3}});
    std::string text;
    AppendPageBlock(text, MakeExportForm(layout), page);
    EXPECT_EQ(text,
              "       A   BB CCC \r\n"
              "R1         X      \r\n"
              "R2    .X.......X..\r\n"
              "SMITH, J - SALES\r\n"
              "\r\n");
}

// One column of the given width and title after a row title width of 2.
TEST(ExportLines, HeadingCentresEachTitleInItsField) {
    // The left margin is half the spare blanks, rounded down. Width 6 with "ABC" leaves 3 spare: 3
    // / 2 = 1 on the left and 2 on the right.
    const struct {
        int width;
        std::string title;
        std::string field;
    } cases[] = {
        {6, "ABCDE", "ABCDE "},    // one spare blank: it goes right
        {6, "ABCD", " ABCD "},     // two: one each side
        {6, "ABC", " ABC  "},      // three: the odd one right
        {6, "", "      "},
        {6, "ABCDEF", "ABCDEF"},
        {6, "ABCDEFGH", "ABCDEF"},  // a hand-edited title longer than its field is cut
        {5, "ABCD", "ABCD "},
        {5, "ABC", " ABC "},
        {5, "", "     "},
        {1, "", " "},
        {1, "Q", "Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " title \"" + c.title + "\"");
        const DatabaseLayout layout = TestLayout(1, 2, 1, c.width, {c.title});
        EXPECT_EQ(MakeExportForm(layout).heading, "  " + c.field);
    }
}

TEST(ExportLines, HeadingHoldsEveryColumnNotOnlyOneScreen) {
    // 25 columns of 7 beside titles of 10: three screens' worth on one line.
    const DatabaseLayout layout = TestLayout(1, 10, 25, 7);
    const std::string heading = MakeExportForm(layout).heading;
    // The size is asserted first, since substr throws when it starts past the end. Here 10 + 25 *
    // 7 = 185, and column 25 starts at 178.
    ASSERT_EQ(heading.size(), 10u + 25u * 7u);
    EXPECT_EQ(heading.substr(10, 7), "  C1   ");
    EXPECT_EQ(heading.substr(10 + 24 * 7, 7), "  C25  ");
}

// Column 1 marked and column 2 not, on an odd row (blank fill) and an even
// row ('.' fill), after a one-character row title.
TEST(ExportLines, CellsHoldTheMarkAtTheirMiddle) {
    // The mark stands at (width - 1) / 2, counted from 0, so an even width puts it left of the
    // centre: width 4 gives 3 / 2 = 1, width 6 gives 5 / 2 = 2.
    const struct {
        int width;
        std::string oddRow;   // marked cell, then unmarked cell
        std::string evenRow;
    } cases[] = {
        {1, "X ", "X."},
        {2, "X   ", "X..."},
        {3, " X    ", ".X...."},
        {4, " X      ", ".X......"},
        {5, "  X       ", "..X......."},
        {6, "  X         ", "..X........."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        DatabaseLayout layout = TestLayout(2, 1, 2, c.width);
        layout.rowTitles = {"A", "B"};
        const PageRecord page = TestPage(layout, "", "", {{1, 1}, {2, 1}});
        EXPECT_EQ(RowLine(layout, page, 1), "A" + c.oddRow);
        EXPECT_EQ(RowLine(layout, page, 2), "B" + c.evenRow);
    }
}

TEST(ExportLines, OnlyByteTwoIsAMark) {
    const DatabaseLayout layout = TestLayout(1, 2, 5, 2);
    PageRecord page = TestPage(layout, "", "");
    // The five cells are byte 2, zero, a blank, the letter X and byte 3. The s suffix keeps what
    // follows the zero byte, which a plain C string would drop. A literal X in the data must not
    // look like a mark in the export.
    page.rowCells[0] = "\x02\0 X\x03"s;
    EXPECT_EQ(RowLine(layout, page, 1), "R1X         ");
}

TEST(ExportLines, RowTitleFillsItsField) {
    const struct {
        std::string title;
        std::string line;
    } cases[] = {
        {"", "    ...."},
        {"AB", "AB  ...."},
        {"ABCD", "ABCD...."},
        {"ABCDEF", "ABCD...."},  // longer than its field in a hand-edited file: cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Row 2 is used for its '.' fill, which makes the end of the title field visible.
        DatabaseLayout layout = TestLayout(2, 4, 1, 4);
        layout.rowTitles[1] = c.title;
        EXPECT_EQ(RowLine(layout, TestPage(layout, "", ""), 2), c.line);
    }
}

TEST(ExportLines, ZeroBytesInTitlesAreWrittenAsBlanks) {
    // A zero byte takes up one place like any character: "A\0B" is 3 wide in a field of 4, leaving
    // one blank on the right. The empty name and department still give the separator line " - ".
    DatabaseLayout layout = TestLayout(1, 6, 2, 4, {"A\0B"s, "\0\0"s});
    layout.rowTitles[0] = "R\0"s;
    const PageRecord page = TestPage(layout, "", "", {{1, 1}});
    std::string text;
    AppendPageBlock(text, MakeExportForm(layout), page);
    EXPECT_EQ(text, "      A B     \r\nR      X      \r\n - \r\n\r\n"s);
}

TEST(ExportLines, NameLineDropsBlanksAndZeroBytesAroundBoth) {
    const struct {
        std::string name;
        std::string department;
        std::string line;
    } cases[] = {
        {"SMITH, J", "SALES", "SMITH, J - SALES"},
        {"   Lee  Ann  ", "  North  Farm ", "Lee  Ann - North  Farm"},
        {"", "", " - "},
        {std::string(NameWidth, '\0'), std::string(DepartmentWidth, '\0'), " - "},
        {"\0\0Ann\0Lee\0"s, "\0 X \0"s, "Ann Lee - X"},
        {std::string(NameWidth, 'N'), std::string(DepartmentWidth, 'D'),
         std::string(NameWidth, 'N') + " - " + std::string(DepartmentWidth, 'D')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PageRecord page;
        // FitField brings both texts to their stored width, so the trimming is tested on padded
        // fields as a record holds them. Blanks or zeros inside a text stay as blanks: "Ann\0Lee"
        // becomes "Ann Lee", and a double blank is not narrowed.
        page.name = FitField(c.name, NameWidth);
        page.department = FitField(c.department, DepartmentWidth);
        EXPECT_EQ(ExportNameLine(page), c.line);
    }
}

}  // namespace
}  // namespace vrt
