/*
 * Plays typed answers into the setup dialogue and checks the screen, the layout and the files that
 * result. Keys are queued first, then Returns runs the dialogue: true means setup ended, false
 * means the keys ran out while it was still asking, which leaves that question on the screen for
 * inspection. Returns(0) starts at the question for a new database's name, Returns(1) at the menu.
 * Buzzes and time come from the script, so the holds of error messages can be measured on its
 * clock.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SetupRun.h"
#include "storage/locks/EditLock.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

// Inheriting from SetupRun lets a TEST_F body use its members unqualified. The tests that loop
// over cases use plain TEST with a SetupRun made inside the loop, because a fixture is built once
// per test and the keys, buzz count and layout must start afresh for each case.
struct SetupTest : testing::Test, SetupRun {};

// The parameter file holds the page file's name, the four numbers with a blank on either side,
// then the row titles and the column titles, each line ending in CR LF. The title width stored is
// the length typed plus three: 10 becomes 13, in the file and in the layout alike.
TEST_F(SetupTest, WorkedExampleWritesBothFilesByteForByte) {
    Answers({"NAME.VRT", "2", "10", "3", "8", "A", "B", "x", "y", "z"});
    ASSERT_TRUE(Returns(0));
    EXPECT_EQ(ReadFile("NAME.VRT"), "NAME.@#@\r\n 2 \r\n 13 \r\n 3 \r\n 8 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n");
    EXPECT_EQ(ReadFile("VRT.dbs"), "NAME.VRT\r\n");
    EXPECT_EQ(layout.parameterFileName, "NAME.VRT");
    EXPECT_EQ(layout.rowCount, 2);
    EXPECT_EQ(layout.rowTitleWidth, 13);
    EXPECT_EQ(layout.columnCount, 3);
    EXPECT_EQ(layout.columnWidth, 8);
    EXPECT_EQ(layout.pageFileName, "") << "left for the reload to set";
    EXPECT_EQ(script.buzzes, 0);
}

TEST_F(SetupTest, WorkedExampleScreen) {
    Answers({"NAME.VRT", "2", "10", "3", "8", "A", "B", "x", "y", "z"});
    ASSERT_TRUE(Returns(0));
    EXPECT_EQ(Row(2), Padded("(Enter only to exit)"));
    EXPECT_EQ(Row(3), Padded("Enter a FILENAME.VRT (ends in .VRT) for database parameters? NAME.VRT"));
    // This text is exactly 80 characters and fills the row, so it needs no padding.
    EXPECT_EQ(Row(4), "Database structure and Row/Column LABELS can not be changed after you exit SETUP");
    EXPECT_EQ(Row(5), Padded("unless you OVERWRITE the corresponding database, thus be careful when entering"));
    EXPECT_EQ(Row(6), Padded("data below and carefully check the database format before further work."));
    EXPECT_EQ(Row(7), Padded(""));
    EXPECT_EQ(Row(8), Padded(" Enter number of Rows (1 to 17)? 2"));
    EXPECT_EQ(Row(9), Padded(" Enter length of longest title in Rows ( <41 )? 10"));
    EXPECT_EQ(Row(10), Padded(" Enter number of Columns (1 to 100)? 3"));
    EXPECT_EQ(Row(11), Padded(" Enter width of each column? 8"));
    EXPECT_EQ(Row(12), Padded(" Enter Title of Row 1 A"));
    EXPECT_EQ(Row(13), Padded(" Enter Title of Row 2 B"));
    EXPECT_EQ(Row(14), Padded(" Enter Title of Column 1 x"));
    EXPECT_EQ(Row(15), Padded(" Enter Title of Column 2 y"));
    EXPECT_EQ(Row(16), Padded(" Enter Title of Column 3 z"));
    const struct {
        int row, column, attribute;
    } colours[] = {
        {2, 1, 7}, {3, 1, 11}, {4, 1, 15}, {6, 1, 15}, {8, 2, 11}, {11, 2, 11},
        {12, 2, 11}, {13, 2, 12}, {14, 2, 11}, {15, 2, 12}, {16, 2, 13},
    };
    // Prompts that begin with a blank are read at column 2, where their first letter stands. The
    // title prompts change colour with the number asked for, 10 + n: row titles 1 and 2 give 11
    // and 12, then the columns start again at 11 and reach 13.
    for (const auto& c : colours) {
        EXPECT_EQ(ReadScreenColour(console.screen, c.row, c.column), c.attribute) << c.row << "," << c.column;
    }
}

TEST_F(SetupTest, MenuScreenAndItsKeys) {
    Type(script, KeyF1);
    Type(script, KeyEnter);
    Type(script, KeyEsc);
    Type(script, "4");
    EXPECT_FALSE(Returns(1)) << "only 1, 2 and 3 leave the menu";
    EXPECT_EQ(script.buzzes, 0) << "other keys are ignored silently";
    // substr counts from 0 and screen columns from 1, so offset 20 is column 21, and offset 17
    // below is column 18.
    EXPECT_EQ(Row(3).substr(20, 22), "SETUP/CHOOSE DATABASES");
    EXPECT_EQ(Row(6).substr(17, 32), " 1   CHANGE TO ANOTHER DATABASE ");
    EXPECT_EQ(Row(8).substr(17, 36), " 2   CREATE OR OVERWRITE A DATABASE ");
    EXPECT_EQ(Row(10).substr(17, 25), " 3   RETURN TO MAIN MENU ");
    // An attribute is foreground plus 16 times background: 15 + 5 * 16 = 95 is bright white on
    // magenta. It covers the digit and the blanks around it, columns 18 to 20; from column 21 on
    // the text is bright white on black.
    for (int row : {6, 8, 10}) {
        EXPECT_EQ(ReadScreenColour(console.screen, row, 18), 15 + 5 * 16);
        EXPECT_EQ(ReadScreenColour(console.screen, row, 20), 15 + 5 * 16);
        EXPECT_EQ(ReadScreenColour(console.screen, row, 21), 15);
    }
    Type(script, "3");
    EXPECT_TRUE(Returns(1));
}

TEST_F(SetupTest, FirstStartGoesToCreationAndEnterAloneReachesTheMenu) {
    EXPECT_FALSE(Returns(0));
    EXPECT_TRUE(Shows("Enter a FILENAME.VRT (ends in .VRT) for database parameters? "));
    EXPECT_FALSE(Shows("SETUP/CHOOSE DATABASES"));

    // Enter alone at the name question leads to the menu, and 3 leaves from there. Returns is then
    // true although no database was picked, so the unchanged name in the layout is what shows that
    // nothing was chosen.
    Answer("");
    Type(script, "3");
    layout.parameterFileName = "OLD.VRT";
    EXPECT_TRUE(Returns(0));
    EXPECT_TRUE(Shows("SETUP/CHOOSE DATABASES"));
    EXPECT_EQ(layout.parameterFileName, "OLD.VRT") << "nothing chosen";
    EXPECT_FALSE(std::filesystem::exists("VRT.dbs"));
}

// A file without the .VRT ending does not count as a database, so there is nothing to choose from
// and the name question is skipped.
TEST_F(SetupTest, ChangeWithoutAnyParameterFileRedrawsTheMenu) {
    WriteFile("notes.txt", "x");
    Type(script, "1");
    EXPECT_FALSE(Returns(1));
    EXPECT_TRUE(Shows("SETUP/CHOOSE DATABASES"));
    EXPECT_FALSE(Shows("(Enter only to exit)"));
}

TEST_F(SetupTest, ChangeStoresTheTypedNameUpperCased) {
    WriteFile("small.vrt", SmallParameterFile);
    WriteFile("vRT.dbs", "OTHER.VRT\r\n");
    // A marker value: it would be overwritten if choosing a database also loaded its sizes.
    layout.rowCount = 9;
    Type(script, "1");
    Answer("Small.vrt");
    ASSERT_TRUE(Returns(1));
    EXPECT_EQ(layout.parameterFileName, "SMALL.VRT");
    EXPECT_EQ(ReadFile("vRT.dbs"), "SMALL.VRT\r\n") << "the pointer file keeps its spelling";
    EXPECT_EQ(layout.rowCount, 9) << "the sizes are the reload's business";
    EXPECT_EQ(ReadFile("small.vrt"), SmallParameterFile);
    // The list shows the name as the directory spells it, not as typed, with the part before the
    // dot padded to eight columns.
    EXPECT_TRUE(Shows("small   .vrt      "));
}

// Two runs are needed. The first goes on to the menu and out, which proves the way back; the
// second stops at the repeated question, so that the message and the prompts around it are still
// there to be located.
TEST_F(SetupTest, ChangeAsksAgainBelowTheMessageAndEnterAloneGoesBack) {
    WriteFile("SMALL.VRT", SmallParameterFile);
    Type(script, "1");
    Answer("MISSING.VRT");
    Answer("");
    Type(script, "3");
    ASSERT_TRUE(Returns(1));
    EXPECT_EQ(layout.parameterFileName, "");
    EXPECT_EQ(script.buzzes, 1);
    EXPECT_FALSE(std::filesystem::exists("MISSING.VRT"));
    EXPECT_FALSE(std::filesystem::exists("VRT.dbs"));

    Type(script, "1");
    Answer("MISSING.VRT");
    EXPECT_FALSE(Returns(1));
    // Find gives the row first, and 0 when the text is absent, so the row is checked before its
    // neighbours are worked out from it.
    const int message = Find("NO FILE WITH THIS NAME").first;
    ASSERT_NE(message, 0);
    EXPECT_EQ(Row(message - 1), Padded("Enter FILENAME.VRT above? MISSING.VRT"));
    EXPECT_EQ(Row(message + 1), Padded("(Enter only to exit)"));
    EXPECT_EQ(Row(message + 2), Padded("Enter FILENAME.VRT above? "));
    EXPECT_EQ(ReadScreenColour(console.screen, message + 2, 1), 11);
}

// The whole answer counts, not its first letter: "yes" and "yy" are refused, while " y " passes
// because blanks around it are dropped. Both outcomes end with setup waiting for more keys, so
// Returns is false either way and the screen has to tell them apart.
TEST(SetupOverwrite, OnlyYOrLowerYGoesOnToTheQuestions) {
    const struct {
        const char* answer;
        bool overwrites;
    } cases[] = {{"yes", false}, {"", false}, {"n", false}, {"yy", false}, {"Y", true}, {"y", true}, {" y ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.answer << '"');
        SetupRun run;
        WriteFile("ABC.VRT", SmallParameterFile);
        WriteFile("abc.@#@", "pages");
        Type(run.script, "2");
        run.Answers({"abc.vrt", c.answer});
        EXPECT_FALSE(run.Returns(1));
        if (c.overwrites) {
            EXPECT_TRUE(run.Shows(" Enter number of Rows (1 to 17)? "));
        } else {
            EXPECT_EQ(run.Row(run.Find("(Enter only to exit)").first + 1),
                      Padded("Enter a FILENAME.VRT (ends in .VRT) for database parameters? "))
                << "back at the cleared name screen";
        }
        // Either way nothing is written yet: that waits for the last title.
        EXPECT_EQ(ReadFile("ABC.VRT"), SmallParameterFile);
        EXPECT_EQ(ReadFile("abc.@#@"), "pages");
        EXPECT_FALSE(std::filesystem::exists("VRT.dbs"));
        EXPECT_EQ(run.layout.parameterFileName, "");
    }
}

TEST_F(SetupTest, OverwriteQuestionStandsBelowTheNameInLightRed) {
    WriteFile("ABC.VRT", SmallParameterFile);
    Type(script, "2");
    // No answer to the overwrite question is queued, so the run stops there with the question
    // still showing.
    Answer("abc.vrt");
    EXPECT_FALSE(Returns(1));
    const auto [name, column] = Find("for database parameters? abc.vrt");
    ASSERT_NE(name, 0);
    EXPECT_EQ(Row(name + 1), Padded("This file already exists, OVERWRITE y/n ? "));
    EXPECT_EQ(ReadScreenColour(console.screen, name + 1, 1), 12) << "left by the good name";
}

TEST_F(SetupTest, AnEmptyFileIsOverwrittenWithoutAsking) {
    WriteFile("EMPTY.VRT", "");
    WriteFile("EMPTY.@#@", "pages");
    // There is no "y" among these answers. If the question were asked, the first "1" would be
    // taken as a refusal and the later answers would reach the wrong prompts.
    Answers({"empty.vrt", "1", "1", "1", "2", "R", "C"});
    ASSERT_TRUE(Returns(0));
    EXPECT_FALSE(Shows("OVERWRITE y/n"));
    EXPECT_EQ(ReadFile("EMPTY.VRT"), "EMPTY.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n");
    ASSERT_TRUE(std::filesystem::exists("EMPTY.@#@"));
    EXPECT_EQ(std::filesystem::file_size("EMPTY.@#@"), 0u) << "the new database starts without pages";
}

// The holder is looked for as soon as the name is typed, before the overwrite question, and under
// each spelling of the page file: with ABC.@#@ free and abc.@#@ held, creation is still refused.
// The last case has no holder and shows that the same steps otherwise reach the questions.
TEST(SetupEditedElsewhere, ADatabaseWhosePagesAnotherProgramHoldsIsNotCreatedAnew) {
    // This process is the holder, under this user's login name.
    const std::string login = OurLoginName();
    const struct {
        std::vector<std::string> pageFiles;
        std::string edited;  // the spelling another program holds, if any
        LockHolder holder;
        std::string said;  // what row 25 says of it
    } cases[] = {
        {{"ABC.@#@"}, "ABC.@#@", LockHolder::Editor, login + " is editing it"},
        // An editor of another database may hold any spelling that creating deletes.
        {{"ABC.@#@", "abc.@#@"}, "abc.@#@", LockHolder::Editor, login + " is editing it"},
        {{"ABC.@#@"}, "ABC.@#@", LockHolder::DataImport, "vrt-data import (" + login + ") is changing it"},
        {{"ABC.@#@"}, "ABC.@#@", LockHolder::DataRepair, "vrt-data check (" + login + ") is changing it"},
        {{"ABC.@#@", "abc.@#@"}, "abc.@#@", LockHolder::DataForget, "vrt-data history (" + login + ") is changing it"},
        {{"abc.@#@"}, "", LockHolder::Nobody, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited + ": " + c.said);
        SetupRun run;
        WriteFile("ABC.VRT", SmallParameterFile);
        for (const std::string& name : c.pageFiles) WriteFile(name, "pages");
        PageFile editor;
        if (!c.edited.empty()) {
            OpenPageFile(editor, c.edited, 1, 1);
            ASSERT_TRUE(LockForEditing(editor, c.holder));
        }
        // The message is gone by the time Returns comes back, so the screen is copied at the
        // moment of the buzz. Both times start at -1, meaning not seen yet; if either event fails
        // to happen, the difference checked below falls short and the test fails.
        Screen atBuzz;
        double buzzMs = -1;
        double messageGoneMs = -1;
        const auto buzz = run.platform.buzz;
        run.platform.buzz = [&, buzz] {
            atBuzz = run.console.screen;
            buzzMs = run.script.nowMs;
            buzz();
        };
        // Notes the first screen after the buzz whose row 25 no longer starts with "Cannot"; rfind
        // from position 0 tests just the start of the row. The wrapped function is still called,
        // as with the buzz.
        const auto present = run.platform.present;
        run.platform.present = [&, present](const Screen& shown) {
            if (buzzMs >= 0 && messageGoneMs < 0 && ScreenRowText(shown, 25).rfind("Cannot", 0) != 0) {
                messageGoneMs = run.script.nowMs;
            }
            present(shown);
        };
        Type(run.script, "2");
        run.Answer("abc.vrt");
        // A held database is refused before the question, so a "y" queued there would be taken as
        // the next file name.
        if (c.edited.empty()) run.Answer("y");
        EXPECT_FALSE(run.Returns(1));

        if (c.edited.empty()) {
            EXPECT_EQ(run.script.buzzes, 0);
            EXPECT_TRUE(run.Shows("OVERWRITE y/n"));
            EXPECT_TRUE(run.Shows(" Enter number of Rows (1 to 17)? "));
            continue;
        }
        EXPECT_EQ(run.script.buzzes, 1);
        EXPECT_EQ(ScreenRowText(atBuzz, 25), Padded("Cannot overwrite ABC.VRT: " + c.said));
        EXPECT_EQ(ReadScreenColour(atBuzz, 25, 1), 12);
        std::string shownAtBuzz;
        for (int row = 1; row <= ScreenRows; ++row) shownAtBuzz += ScreenRowText(atBuzz, row) + "\n";
        EXPECT_NE(shownAtBuzz.find("for database parameters? abc.vrt"), std::string::npos)
            << "below the name typed\n" << shownAtBuzz;
        // Two seconds on a clock that moves in ticks.
        EXPECT_GE(messageGoneMs - buzzMs, 2000.0 - 1000.0 / 18.2) << "held long enough to be read";
        EXPECT_FALSE(run.Shows("OVERWRITE y/n")) << "refused before the question";
        EXPECT_EQ(run.Row(run.Find("(Enter only to exit)").first + 1),
                  Padded("Enter a FILENAME.VRT (ends in .VRT) for database parameters? "))
            << "asked for a name again";
        EXPECT_FALSE(std::filesystem::exists("VRT.dbs"));
        EXPECT_EQ(run.layout.parameterFileName, "");
        EXPECT_EQ(ReadFile("ABC.VRT"), SmallParameterFile);
        for (const std::string& name : c.pageFiles) EXPECT_EQ(ReadFile(name), "pages") << name;
        ClosePageFile(editor);
    }
}

// Row titles are cut to the length typed, 10, so ABCDEFGHIJKL loses KL. Column titles get one
// character less than the width: at width 4 wxyz becomes wxy, and at width 1 nothing remains,
// though each title still has its own empty line in the file. Commas, quotes and leading or
// trailing blanks are kept as typed.
TEST(SetupTitles, CutToTheLongestRowTitleAndTheColumnWidthLessOne) {
    const struct {
        const char* width;
        std::vector<std::string> columnTitles;
        const char* file;
    } cases[] = {
        {"4", {"wxyz", "  ,\""},
         "T.@#@\r\n 2 \r\n 13 \r\n 2 \r\n 4 \r\nABCDEFGHIJ\r\n a,\"b\" \r\nwxy\r\n  ,\r\n"},
        {"1", {"wxyz", "q"}, "T.@#@\r\n 2 \r\n 13 \r\n 2 \r\n 1 \r\nABCDEFGHIJ\r\n a,\"b\" \r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SetupRun run;
        run.Answers({"T.VRT", "2", "10", "2", c.width, "ABCDEFGHIJKL", " a,\"b\" "});
        run.Answers(c.columnTitles);
        ASSERT_TRUE(run.Returns(0));
        EXPECT_EQ(ReadFile("T.VRT"), c.file);
    }
}

// "1,2" is rejected whole and the same question takes the next answer, "2", as the number of rows.
// The rest then fall into place: title length 1, one column, width 2, row titles R and S, column
// title C. Unlike a bad file name, this does not buzz.
TEST_F(SetupTest, CommaAtANumberPromptAsksAgain) {
    // Columns two wide, so that the column title "C" fits and is not cut.
    Answers({"T.VRT", "1,2", "2", "1", "1", "2", "R", "S", "C"});
    ASSERT_TRUE(Returns(0));
    EXPECT_TRUE(Shows("Redo from start"));
    EXPECT_EQ(layout.rowCount, 2);
    EXPECT_EQ(script.buzzes, 0);
}

TEST_F(SetupTest, CommaAtTheNamePromptAsksAgain) {
    Answers({"A,B.VRT", "T.VRT", "1", "1", "1", "1", "R", "C"});
    ASSERT_TRUE(Returns(0));
    EXPECT_TRUE(Shows("Redo from start"));
    EXPECT_EQ(ReadFile("VRT.dbs"), "T.VRT\r\n");
}

// Here the prompt returns to row 3 of a cleared screen, whereas changing to another database
// repeats its question below the message.
TEST_F(SetupTest, BadNameInTheCreatePathClearsTheScreenAfterTheMessage) {
    Answers({"A.B.VRT"});
    EXPECT_FALSE(Returns(0));
    EXPECT_EQ(script.buzzes, 1);
    EXPECT_FALSE(Shows("EXTRA .")) << "the screen is cleared after the hold";
    EXPECT_EQ(Row(3), Padded("Enter a FILENAME.VRT (ends in .VRT) for database parameters? "));
}

TEST_F(SetupTest, PointerFileThatCannotBeWrittenIsReportedAndHeld) {
    WriteFile("SMALL.VRT", SmallParameterFile);
    // A folder under the pointer file's name makes writing the file fail.
    std::filesystem::create_directory("VRT.dbs");
    Type(script, "1");
    Answer("SMALL.VRT");
    // Read before the run starts, so the time measured also includes the steps leading up to the
    // message.
    const double before = script.nowMs;
    ASSERT_TRUE(Returns(1));
    EXPECT_EQ(Row(25).substr(0, 24), "Could not write VRT.dbs:");
    EXPECT_EQ(script.buzzes, 1);
    EXPECT_GE(script.nowMs - before, 2000.0) << "held before the screen goes";
    // The choice holds for this session even though the pointer file could not record it.
    EXPECT_EQ(layout.parameterFileName, "SMALL.VRT");
}

}  // namespace
}  // namespace vrt
