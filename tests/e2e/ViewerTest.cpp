// The table viewer in a real terminal: a database whose page file the test
// writes, looked through page by page and sideways, and exported with F5.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* MarkGlyph = "\u263b";  // code page 437's character 2

// Two rows titled R1 and R2 of 4 characters, twenty columns A to T of 4:
// nineteen columns a screen, so column T is on the second one.
constexpr const char* ParameterFile =
    "V.@#@\r\n 2 \r\n 4 \r\n 20 \r\n 4 \r\nR1\r\nR2\r\n"
    "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\nJ\r\nK\r\nL\r\nM\r\nN\r\nO\r\nP\r\nQ\r\nR\r\nS\r\nT\r\n";

// One record: the two rows of twenty cells (2 for a mark, else a blank),
// the name in 25 bytes and the department in 30.
std::string Record(const std::string& row1, const std::string& row2, const std::string& name,
                   const std::string& department) {
    auto cells = [](const std::string& pattern) {
        std::string bytes;
        for (char c : pattern) bytes += c == 'X' ? '\x02' : ' ';
        return bytes;
    };
    std::string padded = name;
    padded.resize(25, ' ');
    std::string dept = department;
    dept.resize(30, ' ');
    return cells(row1) + cells(row2) + padded + dept;
}

// The page file: two pages written, then a third of zero bytes, as a page
// never filled in.
const std::string PageFile =
    Record("X...................", "...................X", "SMITH, J", "SALES") +
    Record("..................XX", ".X..................", "LEE, A", "FARM") + std::string(95, '\0');

// A line of the export: the row title in 4, then per column a cell of 4
// with the mark second: " X  " or ".X.." when marked.
std::string ExportRow(const std::string& title, char fill, const std::string& pattern) {
    std::string line = title + "  ";
    for (char c : pattern) line += std::string(1, fill) + (c == 'X' ? 'X' : fill) + std::string(2, fill);
    return line + "\r\n";
}

std::string ExpectedExport() {
    std::string heading = "    ";
    for (char title = 'A'; title <= 'T'; ++title) heading += std::string(" ") + title + "  ";
    heading += "\r\n";
    return heading + ExportRow("R1", ' ', "X...................") + ExportRow("R2", '.', "...................X") +
           "SMITH, J - SALES\r\n\r\n" +
           heading + ExportRow("R1", ' ', "..................XX") + ExportRow("R2", '.', ".X..................") +
           "LEE, A - FARM\r\n\r\n" +
           heading + ExportRow("R1", ' ', "....................") + ExportRow("R2", '.', "....................") +
           " - \r\n\r\n";
}

std::string CellText(Tmux& tmux, int row, int column) {
    const std::vector<std::vector<StyledCell>> rows = ParseStyledScreen(tmux.StyledScreen());
    if (row > static_cast<int>(rows.size()) || column > static_cast<int>(rows[row - 1].size())) return " ";
    return rows[row - 1][column - 1].text;
}

std::string Line(Tmux& tmux, int row) {
    const std::vector<std::string> lines = tmux.Lines();
    return row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

// V.VRT current, vrt started and its viewer on the first of the three pages.
bool StartViewing(Tmux& tmux) {
    WriteFile(tmux.File("vRT.dbs"), "V.VRT\r\n");
    WriteFile(tmux.File("V.VRT"), ParameterFile);
    WriteFile(tmux.File("V.@#@"), PageFile);
    tmux.StartVrt();
    if (!tmux.WaitFor(MenuPrompt)) return false;
    tmux.SendKey("3");
    return tmux.WaitFor("Record 1 of 3   page 1");
}

TEST(Viewer, ShowsPagesMovesSidewaysAndExportsEveryPage) {
    Tmux tmux;
    ASSERT_TRUE(StartViewing(tmux)) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 1), "    A   B   C   D   E   F   G   H   I   J   K   L   M   N   O   P   Q   R   S");
    EXPECT_EQ(CellText(tmux, 2, 5), MarkGlyph) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 4).rfind("SMITH, J", 0), 0u) << tmux.Screen();
    EXPECT_NE(Line(tmux, 4).find("SALES"), std::string::npos) << tmux.Screen();
    EXPECT_NE(Line(tmux, 22).find("Press [F5] to save database as text file VRT.TXT"), std::string::npos);

    tmux.SendKey("Right");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 3   page 2")) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 1), "    T");
    EXPECT_EQ(CellText(tmux, 3, 5), MarkGlyph) << tmux.Screen();
    EXPECT_EQ(CellText(tmux, 2, 5), " ") << tmux.Screen();

    tmux.SendKey("Down");
    ASSERT_TRUE(tmux.WaitFor("Record 2 of 3   page 2")) << tmux.Screen();
    EXPECT_EQ(CellText(tmux, 2, 5), MarkGlyph) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 4).rfind("LEE, A", 0), 0u) << tmux.Screen();

    tmux.SendKey("F5");
    ASSERT_TRUE(tmux.WaitFor("Saving...")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitUntilGone("Saving...")) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("VRT.TXT")), ExpectedExport());
    EXPECT_EQ(ReadFile(tmux.File("V.@#@")), PageFile);
    EXPECT_EQ(ListDirectory(tmux.dir()), (std::vector<std::string>{"V.@#@", "V.VRT", "VRT.TXT", "vRT.dbs"}));
    EXPECT_NE(tmux.Screen().find("Record 2 of 3   page 2"), std::string::npos) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 4).rfind("LEE, A", 0), 0u) << tmux.Screen();

    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("V.@#@")), PageFile);
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// Another process sets the viewed database up anew, as setup does: an empty
// page file renamed into place, then a parameter file of other sizes. The
// viewer goes back to the menu as the new parameter file lands, with no key,
// the menu saying why, and the viewer chosen again shows the new layout.
TEST(Viewer, GoesBackToTheMenuWhenTheDatabaseIsSetUpAnewElsewhere) {
    Tmux tmux;
    ASSERT_TRUE(StartViewing(tmux)) << tmux.Screen();

    const Outcome setup = RunWithoutTerminal(
        {"/bin/sh", "-c",
         ": > pages.tmp && mv pages.tmp V.@#@ && "
         "printf 'V.@#@\\r\\n 1 \\r\\n 4 \\r\\n 2 \\r\\n 4 \\r\\nR1\\r\\nX\\r\\nY\\r\\n' > layout.tmp && "
         "mv layout.tmp V.VRT"},
        tmux.dir());
    ASSERT_TRUE(setup.exited && setup.exitCode == 0) << setup.err;
    ASSERT_TRUE(tmux.WaitFor("V.VRT has a new layout from another window")) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 25).rfind("V.VRT has a new layout from another window", 0), 0u) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(MenuPrompt), std::string::npos) << tmux.Screen();
    EXPECT_EQ(ListDirectory(tmux.dir()), (std::vector<std::string>{"V.@#@", "V.VRT", "vRT.dbs"}));

    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 1   page 1")) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 1), "    X   Y");
    EXPECT_EQ(Line(tmux, 3), "") << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// Polls the cell until it shows the text; false after timeoutMs.
bool WaitForCell(Tmux& tmux, int row, int column, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (CellText(tmux, row, column) == text) return true;
        usleep(50000);
    }
    return false;
}

// The viewer in one terminal, the editor of the same database in another: a
// cell the editor marks shows in the viewer with no key sent to it.
TEST(Viewer, ShowsAMarkMadeInAnotherWindowWithoutAKey) {
    Tmux viewer;
    ASSERT_TRUE(StartViewing(viewer)) << viewer.Screen();
    ASSERT_EQ(CellText(viewer, 2, 9), " ") << "column B of row R1 starts unmarked";

    Tmux editor;
    editor.Start("cd '" + viewer.dir() + "' && exec '" + VrtBinary() + "'");
    ASSERT_TRUE(editor.WaitFor(MenuPrompt)) << editor.Screen();
    editor.SendKey("2");
    ASSERT_TRUE(editor.WaitUntilGone(MenuPrompt)) << editor.Screen();
    editor.SendKeys({"Right", "Enter"});
    EXPECT_TRUE(WaitForCell(viewer, 2, 9, MarkGlyph, 5000)) << viewer.Screen() << editor.Screen();
    EXPECT_NE(viewer.Screen().find("Record 1 of 3   page 1"), std::string::npos) << viewer.Screen();

    editor.SendKey("Escape");
    ASSERT_TRUE(editor.WaitFor(MenuPrompt)) << editor.Screen();
    editor.SendKey("4");
    EXPECT_TRUE(editor.WaitForExit()) << editor.Screen();
    viewer.SendKey("Escape");
    ASSERT_TRUE(viewer.WaitFor(MenuPrompt)) << viewer.Screen();
    viewer.SendKey("4");
    EXPECT_TRUE(viewer.WaitForExit()) << viewer.Screen();
}

}  // namespace
}  // namespace e2e
