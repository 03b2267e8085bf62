// The setup screen in a real terminal: a database created by typing every
// answer from a first start, a hang-up while a database is created anew,
// and a change to it from another database.

#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
// The page file's name, rows, row title width, columns and column width, then row and column
// titles. The title length 10 typed in the first test is stored as 13, the other numbers as typed.
constexpr const char* WorkedExample = "NAME.@#@\r\n 2 \r\n 13 \r\n 3 \r\n 8 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n";

// Waits for the prompt (a capture drops trailing blanks), then types the answer and Enter.
void AnswerAt(Tmux& tmux, const std::string& prompt, const std::string& answer) {
    // A failed ASSERT_TRUE returns from this helper alone, so the calling test still goes on to
    // its next step.
    ASSERT_TRUE(tmux.WaitFor(prompt)) << prompt << "\n" << tmux.Screen();
    tmux.SendText(answer);
    tmux.SendKey("Enter");
}

std::string Row(Tmux& tmux, int row) {
    const std::vector<std::string> lines = tmux.Lines();
    // Rows count from 1, so row 14 is lines[13]. A capture with fewer lines gives an empty string,
    // and the caller's find then fails the check with the screen shown.
    return row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

TEST(Setup, FirstStartCreatesADatabaseFromTypedAnswers) {
    Tmux tmux;
    tmux.StartVrt();
    // In the order the screen asks. The title prompts follow from the counts: 2 rows and 3 columns
    // need two row titles and three column titles, so a changed count needs its titles changed
    // too.
    const struct {
        const char* prompt;
        const char* answer;
    } answers[] = {
        {"for database parameters?", "name.vrt"},
        {"Enter number of Rows (1 to 17)?", "2"},
        {"Enter length of longest title in Rows ( <41 )?", "10"},
        {"Enter number of Columns (1 to 100)?", "3"},
        {"Enter width of each column?", "8"},
        {"Enter Title of Row 1", "A"},
        {"Enter Title of Row 2", "B"},
        {"Enter Title of Column 1", "x"},
        {"Enter Title of Column 2", "y"},
        {"Enter Title of Column 3", "z"},
    };
    for (const auto& a : answers) AnswerAt(tmux, a.prompt, a.answer);
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE NAME.VRT")) << tmux.Screen();
    // WaitFor accepts the text anywhere on the screen; this ties it to row 14.
    EXPECT_NE(Row(tmux, 14).find("  EDIT DATABASE NAME.VRT"), std::string::npos) << tmux.Screen();

    EXPECT_EQ(ReadFile(tmux.File("NAME.VRT")), WorkedExample);
    EXPECT_EQ(ReadFile(tmux.File("vRT.dbs")), "NAME.VRT\r\n");
    // The listing below shows that the page file exists, though empty, and that nothing else was
    // left in the directory.
    EXPECT_EQ(ReadFile(tmux.File("NAME.@#@")), "") << "the new database starts without pages";
    // The journal holds the creation, so that one cut off is put right.
    EXPECT_EQ(ListDirectory(tmux.dir()), (std::vector<std::string>{"NAME.@#@", "NAME.JNL", "NAME.VRT", "vRT.dbs"}));
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// Every file of the directory and its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDirectory(dir)) files[name] = ReadFile(dir + "/" + name);
    return files;
}

TEST(Setup, AHangUpWhileADatabaseIsCreatedAnewLeavesTheOldOneWhole) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    // The literal is split because a hex escape takes every hex digit after it: "\x02Ann" would
    // read as \x2A and "nn". The record is 1 + 3 + 52 = 56 bytes.
    WriteFile(tmux.File("T.@#@"), "\x02" + std::string("Ann") + std::string(52, ' '));
    // Taken before vrt starts, so that a file added, lost or changed at any point of the run makes
    // the maps differ.
    const auto before = Files(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE T.VRT")) << tmux.Screen();
    tmux.SendKey("1");
    ASSERT_TRUE(tmux.WaitFor("SETUP/CHOOSE DATABASES")) << tmux.Screen();
    tmux.SendKey("2");
    AnswerAt(tmux, "for database parameters?", "t.vrt");
    AnswerAt(tmux, "OVERWRITE y/n", "y");
    AnswerAt(tmux, "Enter number of Rows (1 to 17)?", "2");
    AnswerAt(tmux, "Enter length of longest title in Rows ( <41 )?", "10");
    // The third question shows that the second answer was taken: the hang-up comes with the
    // overwrite confirmed but the answers incomplete.
    ASSERT_TRUE(tmux.WaitFor("Enter number of Columns (1 to 100)?")) << tmux.Screen();
    kill(tmux.PanePid(), SIGHUP);
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    EXPECT_EQ(Files(tmux.dir()), before) << "the pointer file, the parameter file and the pages";
}

TEST(Setup, ChangesToAnotherDatabaseByItsTypedName) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    WriteFile(tmux.File("NAME.VRT"), WorkedExample);
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE T.VRT")) << tmux.Screen();
    tmux.SendKey("1");
    ASSERT_TRUE(tmux.WaitFor("SETUP/CHOOSE DATABASES")) << tmux.Screen();
    tmux.SendKey("1");
    ASSERT_TRUE(tmux.WaitFor("Enter FILENAME.VRT above?")) << tmux.Screen();
    const std::string listing = tmux.Screen();
    EXPECT_NE(listing.find(tmux.dir()), std::string::npos) << listing;
    // The listing pads names to eight characters: four blanks after NAME, seven after T.
    EXPECT_NE(listing.find("NAME    .VRT"), std::string::npos) << listing;
    EXPECT_NE(listing.find("T       .VRT"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" Bytes free"), std::string::npos) << listing;
    EXPECT_NE(listing.find("(Enter only to exit)"), std::string::npos) << listing;
    // Typed in mixed case, yet the menu and the pointer file must both hold NAME.VRT.
    tmux.SendText("Name.Vrt");
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE NAME.VRT")) << tmux.Screen();
    EXPECT_NE(Row(tmux, 14).find("  EDIT DATABASE NAME.VRT"), std::string::npos) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("vRT.dbs")), "NAME.VRT\r\n");
    EXPECT_EQ(ReadFile(tmux.File("NAME.VRT")), WorkedExample) << "choosing a database changes none of it";
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

}  // namespace
}  // namespace e2e
