/*
 * Answers the grid questions of setup from a script and checks the numbers stored in the layout
 * and the parameter file, the buzzes and the messages. A table gives the answers to each question,
 * and one test runs every case through to the finished file. A second test lets the keys run out
 * after a refusal, so that the question's row can be read while setup is still asking.
 */
#include <gtest/gtest.h>

#include "SetupRun.h"
#include "common/Numbers.h"

namespace vrt {
namespace {

// Each list holds the answers to one question in turn: the last is accepted, and each one before
// it is refused with one buzz. The defaults describe a grid answered with 1 throughout, so a case
// names only what differs. Designated initialisers must follow the order of these fields.
struct NumberCase {
    const char* label;
    std::vector<std::string> rows{"1"}, longest{"1"}, columns{"1"}, width{"1"};
    int rowCount = 1, rowTitleWidth = 4, columnCount = 1, columnWidth = 1;
    int buzzes = 0;
    std::string shown{};  // a message the refusals leave on the screen
};

std::vector<NumberCase> NumberCases() {
    std::vector<NumberCase> cases;
    auto add = [&cases](NumberCase c) { cases.push_back(std::move(c)); };
    add({.label = "rows 2.5 rounds to the even 2", .rows = {"2.5"}, .rowCount = 2});
    // 17.5 rounds to the even 18, past the limit of 17, so it is refused.
    add({.label = "rows 17.5 rounds to 18", .rows = {"17.5", "3"}, .rowCount = 3, .buzzes = 1});
    add({.label = "rows 17.4 rounds to 17", .rows = {"17.4"}, .rowCount = 17});
    add({.label = "rows 0.6 rounds to 1", .rows = {"0.6"}, .rowCount = 1});
    add({.label = "rows 0.4 rounds to 0", .rows = {"0.4", "1"}, .buzzes = 1});
    add({.label = "rows of letters, Enter alone", .rows = {"abc", "", "2"}, .rowCount = 2, .buzzes = 2});
    // Cut to 16 bits, 65538 would become 2 and -65535 would become 1, both allowed; the range must
    // be checked on the full number.
    add({.label = "rows past 16 bits", .rows = {"65538", "-65535", "1E9", "2"}, .rowCount = 2, .buzzes = 3});
    // Unlike rows, the other three answers drop their fraction. The stored title width is the
    // length plus 3, here 40 + 3 = 43.
    add({.label = "title length 40.9 is 40", .longest = {"40.9"}, .rowTitleWidth = 43});
    add({.label = "title length 0.9 is 0", .longest = {"0.9", "41", "5"}, .rowTitleWidth = 8, .buzzes = 2});
    add({.label = "columns 100 and 101", .columns = {"101", "100.7"}, .columnCount = 100, .buzzes = 1});
    add({.label = "columns Enter alone", .columns = {"", "0", "4"}, .columnCount = 4, .buzzes = 2});
    add({.label = "width 35 at L 40", .longest = {"40"}, .width = {"35.9"}, .rowTitleWidth = 43, .columnWidth = 35});
    // The width must be less than 76 minus the title length: 76 - 40 = 36 here, 76 - 1 = 75 for
    // length 1.
    add({.label = "width 36 at L 40",
         .longest = {"40"},
         .width = {"36", "35"},
         .rowTitleWidth = 43,
         .columnWidth = 35,
         .buzzes = 1,
         .shown = " Less than 36 "});
    add({.label = "width 74 at L 1", .width = {"74"}, .columnWidth = 74});
    add({.label = "width 75 at L 1", .width = {"75", "74"}, .columnWidth = 74, .buzzes = 1, .shown = " Less than 75 "});
    add({.label = "width 0", .width = {"0", "8"}, .columnWidth = 8, .buzzes = 1, .shown = " More than 0"});
    add({.label = "width of letters", .width = {"wide", "8"}, .columnWidth = 8, .buzzes = 1, .shown = " More than 0"});
    // 40000 is above 32767, the largest signed 16-bit number, and gets the message for 0 instead
    // of the one for too wide.
    add({.label = "width past 16 bits",
         .width = {"40000", "8"},
         .columnWidth = 8,
         .buzzes = 1,
         .shown = " More than 0"});
    return cases;
}

TEST(GridQuestions, AnswersAreConvertedRangedAndStored) {
    for (const NumberCase& c : NumberCases()) {
        SCOPED_TRACE(c.label);
        SetupRun run;
        run.Answer("GRID.VRT");
        for (const auto* answers : {&c.rows, &c.longest, &c.columns, &c.width}) run.Answers(*answers);
        // One Enter for each row and column title, which leaves it empty.
        for (int title = 0; title < c.rowCount + c.columnCount; ++title) run.Answer("");
        ASSERT_TRUE(run.Returns(0));
        EXPECT_EQ(run.layout.rowCount, c.rowCount);
        EXPECT_EQ(run.layout.rowTitleWidth, c.rowTitleWidth);
        EXPECT_EQ(run.layout.columnCount, c.columnCount);
        EXPECT_EQ(run.layout.columnWidth, c.columnWidth);
        EXPECT_EQ(run.script.buzzes, c.buzzes);
        const std::string numbers = FormatNumber(c.rowCount) + "\r\n" + FormatNumber(c.rowTitleWidth) + "\r\n" +
                                    FormatNumber(c.columnCount) + "\r\n" + FormatNumber(c.columnWidth) + "\r\n";
        // The first line, with its line end, is 10 characters; the titles after the numbers are
        // not compared.
        EXPECT_EQ(ReadFile("GRID.VRT").substr(0, 10 + numbers.size()), "GRID.@#@\r\n" + numbers);
        if (!c.shown.empty()) {
            const auto [row, column] = run.Find(c.shown);
            ASSERT_NE(row, 0) << c.shown;
            // The message begins with a blank, so its first letter is one column further on.
            EXPECT_EQ(ReadScreenColour(run.console.screen, row, column + 1), 12);
            const std::string again = " Enter width of each column? " + c.width.back() + " ";
            EXPECT_EQ(run.Row(row + 1).substr(0, again.size()), again) << "asked again on the next row";
        }
    }
}

TEST(GridQuestions, ARefusedAnswerIsAskedAgainOnTheSameRowWithoutItsRemains) {
    SetupRun run;
    run.Answers({"GRID.VRT", "17.5", "3"});
    // The keys end at the title length question, so setup has not returned.
    EXPECT_FALSE(run.Returns(0));
    const int row = run.Find(" Enter number of Rows (1 to 17)? ").first;
    ASSERT_NE(row, 0);
    // Question and answer take 34 columns; 46 blanks up to column 80 show that nothing of 17.5 is
    // left.
    EXPECT_EQ(run.Row(row), " Enter number of Rows (1 to 17)? 3" + std::string(46, ' '));
    EXPECT_EQ(run.Row(row + 1).substr(0, 47), " Enter length of longest title in Rows ( <41 )?");
}

}  // namespace
}  // namespace vrt
