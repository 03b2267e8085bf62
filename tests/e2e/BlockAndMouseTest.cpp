// The block, the copied page, the mouse and the keys named on the help rows,
// in a real terminal: Shift with the arrows and the mouse reports sent as a
// terminal sends them (xterm's Shift+arrow, the SGR form of mode 1006), the
// page file checked byte for byte after each change.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* NameLineHelp = "[Tab] or left/right arrow keys";
constexpr int NameWidth = 25;
constexpr int DepartmentWidth = 30;
// Three rows, three columns of width 4 beside row titles of 6: cells' blocks
// at columns 6, 10 and 14 of screen rows 2 to 4.
constexpr const char* Parameters = "T.@#@\r\n 3 \r\n 6 \r\n 3 \r\n 4 \r\nR1\r\nR2\r\nR3\r\nA\r\nB\r\nC\r\n";

// A record: its nine cells, row by row, as '@' for a mark and ' ' for none,
// then the name and an empty department.
std::string Record(const std::string& cells, const std::string& name = "") {
    std::string record;
    for (char c : cells) record += c == '@' ? '\x02' : ' ';
    std::string field = name;
    field.resize(NameWidth, ' ');
    return record + field + std::string(DepartmentWidth, ' ');
}

std::string ShiftArrow(char letter) { return std::string("\x1b[1;2") + letter; }
// A press and its release of the left button on a screen cell, and a turn of
// the wheel, in the SGR form: ESC [ < button ; column ; row M (m to release).
std::string Click(int row, int column) {
    const std::string at = std::to_string(column) + ";" + std::to_string(row);
    return "\x1b[<0;" + at + "M" + "\x1b[<0;" + at + "m";
}
const std::string WheelUp = "\x1b[<64;40;10M";
const std::string WheelDown = "\x1b[<65;40;10M";

bool WaitForFile(const std::string& path, const std::string& bytes, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (FileExists(path) && ReadFile(path) == bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

const StyledCell& CellOf(const std::vector<std::vector<StyledCell>>& rows, int row, int column) {
    static const StyledCell none;
    if (row > static_cast<int>(rows.size()) || column > static_cast<int>(rows[row - 1].size())) return none;
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// Whether the cell stands out as the block's: in reverse, or on the light
// grey of the help rows' background.
bool InBlock(const std::vector<std::vector<StyledCell>>& rows, int row, int column) {
    const StyledCell& cell = CellOf(rows, row, column);
    return cell.reverse || cell.background == CellOf(rows, 21, 1).background;
}

void StartAtTheMenu(Tmux& tmux, const std::string& pages) {
    WriteFile(tmux.File("vRT.dbs"), "T.VRT\r\n");
    WriteFile(tmux.File("T.VRT"), Parameters);
    WriteFile(tmux.File("T.@#@"), pages);
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
}

void LeaveToTheShell(Tmux& tmux) {
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

TEST(BlockAndMouse, TheEditorsBlockClickCopyAndWheel) {
    Tmux tmux;
    const std::string pages = Record("         ", "ANN");
    StartAtTheMenu(tmux, pages);
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 1")) << tmux.Screen();
    const std::vector<std::string> lines = tmux.Lines();
    ASSERT_GE(lines.size(), 23u);
    EXPECT_NE(lines[20].find("Ctrl+Z"), std::string::npos) << lines[20];
    EXPECT_NE(lines[22].find("Exit Editor.F2 F3[F1] InformationF4"), std::string::npos) << lines[22];

    // A block of two rows by three columns, drawn in reverse, set by Enter.
    tmux.SendBytes(ShiftArrow('C') + ShiftArrow('C') + ShiftArrow('B'));
    bool reversed = false;
    for (int i = 0; i < 250 && !reversed; ++i) {
        const auto rows = ParseStyledScreen(tmux.StyledScreen());
        reversed = InBlock(rows, 2, 6) && InBlock(rows, 3, 17) && !InBlock(rows, 4, 6) && !InBlock(rows, 2, 18);
        if (!reversed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(reversed) << tmux.StyledScreen();
    tmux.SendKey("Enter");
    EXPECT_TRUE(WaitForFile(tmux.File("T.@#@"), Record("@@@@@@   ", "ANN"))) << tmux.Screen();
    // Esc drops the block and stays; the click is then the one cell's.
    tmux.SendKey("Escape");
    tmux.SendBytes(Click(4, 15));
    EXPECT_TRUE(WaitForFile(tmux.File("T.@#@"), Record("@@@@@@  @", "ANN"))) << tmux.Screen();
    EXPECT_FALSE(InBlock(ParseStyledScreen(tmux.StyledScreen()), 2, 6)) << "the block is gone";

    // F4: the copy after the last page, its name line open.
    tmux.SendKey("F4");
    ASSERT_TRUE(tmux.WaitFor(NameLineHelp)) << tmux.Screen();
    tmux.SendText("COPY");
    tmux.SendKey("Enter");
    EXPECT_TRUE(WaitForFile(tmux.File("T.@#@"), Record("@@@@@@  @", "ANN") + Record("@@@@@@  @", "COPY")))
        << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();

    // The wheel turns the pages.
    tmux.SendBytes(WheelUp);
    EXPECT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    tmux.SendBytes(WheelDown);
    EXPECT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();

    // Two Ctrl+Z: the name, then the copy; a third the click; a fourth the block.
    for (int undo = 0; undo < 4; ++undo) tmux.SendKey("C-z");
    EXPECT_TRUE(WaitForFile(tmux.File("T.@#@"), pages)) << tmux.Screen();
    LeaveToTheShell(tmux);
}

TEST(BlockAndMouse, TheViewersWheelTotalsListAndExport) {
    Tmux tmux;
    StartAtTheMenu(tmux, Record("@   @    ", "P1") + Record("@        ", "P2") + Record("@        ", "P3"));
    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 3")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("[F1] for Information.  [F3] Find  [F6] Totals")) << tmux.Screen();

    tmux.SendBytes(WheelDown + WheelDown);
    EXPECT_TRUE(tmux.WaitFor("Record 3 of 3")) << tmux.Screen();
    tmux.SendBytes(WheelUp);
    EXPECT_TRUE(tmux.WaitFor("Record 2 of 3")) << tmux.Screen();

    tmux.SendKey("F5");
    EXPECT_TRUE(tmux.WaitFor("VRT.TXT: 3 pages written")) << tmux.Screen();

    // In the totals a click on cell R1 / A lists its pages; in the list a
    // click chooses P3's line, a second click on it shows P3.
    tmux.SendKey("F6");
    ASSERT_TRUE(tmux.WaitFor("Totals of 3 pages")) << tmux.Screen();
    tmux.SendBytes(Click(2, 9));
    ASSERT_TRUE(tmux.WaitFor(" 3 pages mark R1 / A")) << tmux.Screen();
    tmux.SendBytes(Click(6, 20));
    // The chosen line in the blue of row 24's indicator, the others not.
    bool chosen = false;
    for (int i = 0; i < 250 && !chosen; ++i) {
        const auto rows = ParseStyledScreen(tmux.StyledScreen());
        const int blue = CellOf(rows, 24, 1).background;
        chosen = CellOf(rows, 6, 20).background == blue && CellOf(rows, 4, 20).background != blue;
        if (!chosen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(chosen) << tmux.StyledScreen();
    tmux.SendBytes(Click(6, 30));
    EXPECT_TRUE(tmux.WaitFor("Record 3 of 3")) << tmux.Screen();

    // F6 again: the totals on the same cell, and Enter the list on P3's line.
    tmux.SendKey("F6");
    ASSERT_TRUE(tmux.WaitFor("Totals of 3 pages")) << tmux.Screen();
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(" 3 pages mark R1 / A")) << tmux.Screen();
    tmux.SendKey("Enter");
    EXPECT_TRUE(tmux.WaitFor("Record 3 of 3")) << tmux.Screen();
    LeaveToTheShell(tmux);
}

}  // namespace
}  // namespace e2e
