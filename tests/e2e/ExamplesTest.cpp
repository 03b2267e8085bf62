// The example databases of examples/: they are exactly what the generator
// writes, they open in the page editor with the shapes they were made for,
// and make run's first start copies them into ./databases.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

const std::string SourceDir = VRT_SOURCE_DIR;
const std::string ExamplesDir = SourceDir + "/examples";

constexpr const char* MarkGlyph = "\u263B";  // code page 437's 2, a marked cell

void CopyExamples(const std::string& dir) {
    for (const std::string& name : ListDirectory(ExamplesDir)) {
        WriteFile(dir + "/" + name, ReadFile(ExamplesDir + "/" + name));
    }
}

std::string Row(Tmux& tmux, int row) {
    const std::vector<std::string> lines = tmux.Lines();
    return row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Each key is sent once the screen has shown the effect of the one before,
// so that each screen can be checked.
bool SendKeyAndWaitForChange(Tmux& tmux, const std::string& key) {
    const std::string before = tmux.Screen();
    tmux.SendKey(key);
    for (int i = 0; i < 250; ++i) {
        if (tmux.Screen() != before) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Titles prefix + n for n from first to last, n written with at least digits digits.
std::vector<std::string> Numbered(const std::string& prefix, int first, int last, std::size_t digits) {
    std::vector<std::string> titles;
    for (int n = first; n <= last; ++n) {
        const std::string number = std::to_string(n);
        titles.push_back(prefix + std::string(digits > number.size() ? digits - number.size() : 0, '0') + number);
    }
    return titles;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Starts vrt on the examples with the pointer file naming parameterFile, and
// opens the page editor.
void OpenInEditor(Tmux& tmux, const std::string& parameterFile) {
    CopyExamples(tmux.dir());
    WriteFile(tmux.File("vRT.dbs"), parameterFile + "\r\n");
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE " + parameterFile)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of")) << tmux.Screen();
}

void LeaveEditorAndExit(Tmux& tmux) {
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor("> Press a number")) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

TEST(Examples, AreExactlyWhatTheGeneratorWrites) {
    TempDir dir;
    const std::string out = dir.File("examples");
    const Outcome outcome = RunWithoutTerminal({VRT_MAKE_EXAMPLES, out}, dir.path());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<std::string> names = ListDirectory(ExamplesDir);
    EXPECT_EQ(ListDirectory(out),
              (std::vector<std::string>{"AVAIL.@#@", "AVAIL.VRT", "SKILLS.@#@", "SKILLS.VRT", "vRT.dbs"}));
    EXPECT_EQ(ListDirectory(out), names);
    for (const std::string& name : names) {
        EXPECT_TRUE(ReadFile(out + "/" + name) == ReadFile(ExamplesDir + "/" + name))
            << "examples/" << name << " is not what the generator writes; run make examples";
    }
    EXPECT_EQ(ReadFile(out + "/vRT.dbs"), "AVAIL.VRT\r\n");
}

TEST(Examples, OpenInTheEditorWithTheirTitlesAndPages) {
    const struct {
        const char* parameterFile;
        const char* pageFile;
        long long pages;
        std::vector<std::string> rowTitles;
        std::vector<std::string> firstScreenTitles;  // the title row, word by word
        const char* firstName;
    } cases[] = {
        {"AVAIL.VRT", "AVAIL.@#@", 13,
         {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"},
         Numbered("", 7, 22, 1),  // the whole day on one column screen
         "ABERNATHY, CLAIRE"},
        {"SKILLS.VRT", "SKILLS.@#@", 30,
         {"OPERATE", "DAILY CHECKS", "CLEANING", "LUBRICATION", "SET UP", "CHANGEOVER", "TOOL CHANGE",
          "PROGRAM EDITING", "FIRST-OFF INSPECT.", "IN-PROCESS GAUGING", "SIGN OFF QUALITY", "FAULT FINDING",
          "MECHANICAL REPAIR", "ELECTRICAL REPAIR", "LOCKOUT/TAGOUT", "E-STOP TEST", "TRAIN OTHERS"},
         Joined(Numbered("L", 1, 12, 2), Numbered("M", 1, 2, 2)),  // 14 of the 40 machines
         "ASHWORTH, GRAHAM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameterFile);
        Tmux tmux;
        OpenInEditor(tmux, c.parameterFile);
        ASSERT_TRUE(tmux.WaitFor("Record 1 of " + std::to_string(c.pages) + "   page 1")) << tmux.Screen();
        const int rows = static_cast<int>(c.rowTitles.size());
        EXPECT_EQ(Words(Row(tmux, 1)), c.firstScreenTitles) << tmux.Screen();
        for (int row = 1; row <= rows; ++row) {
            EXPECT_EQ(Row(tmux, row + 1).rfind(c.rowTitles[static_cast<std::size_t>(row - 1)], 0), 0u)
                << "row " << row << "\n" << tmux.Screen();
        }
        EXPECT_EQ(Row(tmux, rows + 2).rfind(c.firstName, 0), 0u) << tmux.Screen();

        // The first row's marks on screen are the first record's marks of the
        // columns shown.
        const std::string pageFile = ReadFile(ExamplesDir + "/" + c.pageFile);
        const std::size_t shown = c.firstScreenTitles.size();
        int marked = 0;
        for (std::size_t column = 0; column < shown && column < pageFile.size(); ++column) {
            marked += pageFile[column] == 2;
        }
        EXPECT_GT(marked, 0);
        EXPECT_EQ(Count(Row(tmux, 2), MarkGlyph), marked) << tmux.Screen();
        LeaveEditorAndExit(tmux);
    }
}

TEST(Examples, TheSkillsMatrixSpansColumnScreens) {
    Tmux tmux;
    OpenInEditor(tmux, "SKILLS.VRT");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 30   page 1")) << tmux.Screen();
    for (int column = 2; column <= 14; ++column) {
        ASSERT_TRUE(SendKeyAndWaitForChange(tmux, "Right")) << "to column " << column << "\n" << tmux.Screen();
    }
    EXPECT_NE(Row(tmux, 24).find("page 1"), std::string::npos) << "column 14 is on the first screen\n"
                                                                << tmux.Screen();
    ASSERT_TRUE(SendKeyAndWaitForChange(tmux, "Right")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 30   page 2")) << tmux.Screen();
    EXPECT_EQ(Words(Row(tmux, 1)), Joined(Numbered("M", 3, 12, 2), Numbered("G", 1, 4, 2))) << tmux.Screen();
    LeaveEditorAndExit(tmux);
}

// make run calls tools/first-run.sh examples databases before it starts vrt
// in ./databases.
TEST(Examples, MakeRunsFirstStartFillsDatabasesOnce) {
    TempDir dir;
    const std::string databases = dir.File("databases");
    const std::vector<std::string> run = {"/bin/sh", SourceDir + "/tools/first-run.sh", ExamplesDir, databases};
    Outcome outcome = RunWithoutTerminal(run, dir.path());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ListDirectory(dir.path()), std::vector<std::string>{"databases"}) << "nothing is left beside it";
    const std::vector<std::string> names = ListDirectory(ExamplesDir);
    ASSERT_EQ(ListDirectory(databases), names);
    for (const std::string& name : names) {
        EXPECT_TRUE(ReadFile(databases + "/" + name) == ReadFile(ExamplesDir + "/" + name)) << name;
    }
    EXPECT_EQ(ReadFile(databases + "/vRT.dbs"), "AVAIL.VRT\r\n");

    // Later runs leave the directory as the user has made it.
    ASSERT_EQ(unlink((databases + "/SKILLS.VRT").c_str()), 0);
    WriteFile(databases + "/vRT.dbs", "MINE.VRT\r\n");
    outcome = RunWithoutTerminal(run, dir.path());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_FALSE(FileExists(databases + "/SKILLS.VRT"));
    EXPECT_EQ(ReadFile(databases + "/vRT.dbs"), "MINE.VRT\r\n");
}

}  // namespace
}  // namespace e2e
