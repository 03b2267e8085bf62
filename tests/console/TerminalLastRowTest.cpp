// Row 25's messages on a terminal of 24 rows: over row 24 from the frame
// that puts them there until the next key; as they are on a taller terminal.

#include "console/terminal/output/TerminalLastRow.h"

#include <gtest/gtest.h>

#include <string>

#include "PtyChild.h"

namespace vrt {
namespace {

// Row 24 full, and no two cells alike side by side (curses would repeat
// them), so that every cell of the message differs from it.
const std::string Indicator = [] {
    std::string row;
    while (row.size() < ScreenColumns) row += "0123456789";
    return row;
}();
// As it goes out: the last cell of a terminal of 24 rows is written apart.
const std::string IndicatorSent = Indicator.substr(0, ScreenColumns - 1);
const std::string Message = "Cannot edit T.VRT: bob";

ScreenCells WithRows(const std::string& row24, const std::string& row25) {
    Screen screen;
    MoveCursor(screen, 24, 1);
    WriteText(screen, row24);
    SetColour(screen, 12, 0);
    MoveCursor(screen, 25, 1);
    WriteText(screen, row25);
    return screen.cells;
}

std::string ShownRow(const ScreenCells& cells, int row) {
    std::string text;
    for (int column = 0; column < ScreenColumns; ++column) {
        text += static_cast<char>(cells[(row - 1) * ScreenColumns + column].code);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Steps on one state: a model presented (row 25's text in light red) or a
// key read with the model left as it is, and row 24 as a terminal of 24 rows
// then shows it.
TEST(LastRow, AMessageStandsOverRow24UntilTheNextKey) {
    const struct Step {
        const char* what;
        bool key;
        std::string row25;
        std::string shown24;
    } steps[] = {
        {"the indicator alone", false, "", Indicator},
        {"a message", false, Message, Message},
        {"the same model again", false, Message, Message},
        {"a key", true, Message, Indicator},
        {"the message staying after the key", false, Message, Indicator},
        {"another message", false, "Undone: the mark", "Undone: the mark"},
        {"row 25 blank", false, "", Indicator},
        {"the first message again", false, Message, Message},
        {"row 25 blanked in its colour is no message", false, std::string(ScreenColumns, ' '), Indicator},
    };
    LastRowState lastRow;
    ScreenCells before = WithRows(Indicator, "");
    ScreenCells overlaid{};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.key) {
            NoteKeyRead(lastRow);
        } else {
            const ScreenCells model = WithRows(Indicator, step.row25);
            NoteModel(lastRow, before, model);
            before = model;
        }
        const ScreenCells& shown = CellsToShow(lastRow, before, 24, overlaid);
        EXPECT_EQ(ShownRow(shown, 24), step.shown24);
        EXPECT_EQ(ShownRow(shown, 25), ShownRow(before, 25)) << "row 25 itself is kept";
        EXPECT_EQ(&CellsToShow(lastRow, before, 25, overlaid), &before) << "25 rows show the model itself";
    }
}

TEST(LastRow, OnlyAKeyThatEndsTheOverlayChangesTheFrame) {
    LastRowState lastRow;
    EXPECT_FALSE(NoteKeyRead(lastRow));
    NoteModel(lastRow, WithRows(Indicator, ""), WithRows(Indicator, Message));
    EXPECT_TRUE(NoteKeyRead(lastRow));
    EXPECT_FALSE(NoteKeyRead(lastRow));
}

// ---- the driver on a pseudo-terminal --------------------------------------

// The indicator, then after a key the message, then after a second key the
// same model; each step reported once it is presented.
void MessageThenKey(Platform& platform, int report) {
    Screen screen;
    WriteText(screen, ReadyText);
    MoveCursor(screen, 24, 1);
    WriteText(screen, Indicator);
    platform.present(screen);
    Report(report, "indicator");
    platform.waitKey();
    SetColour(screen, 12, 0);
    MoveCursor(screen, 25, 1);
    WriteText(screen, Message + std::string(ScreenColumns - Message.size(), ' '));
    platform.present(screen);
    Report(report, "message");
    platform.waitKey();
    platform.present(screen);
    Report(report, "key");
    platform.waitKey();
}

TEST(LastRow, TheDriverSendsTheMessageOverRow24AndThenRow24Again) {
    for (const int rows : {24, 25}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        PtyChild child(MessageThenKey, {}, rows);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.NextReport(), "indicator");
        ASSERT_NE(child.WaitForOutput(IndicatorSent, 0), std::string::npos);
        child.WaitUntilQuiet();
        const std::size_t beforeMessage = child.output.size();
        child.Type("a");
        ASSERT_EQ(child.NextReport(), "message");
        ASSERT_NE(child.WaitForOutput(Message, beforeMessage), std::string::npos);
        child.WaitUntilQuiet();
        const std::string messageFrame = child.output.substr(beforeMessage);
        // Only the changed cells: nothing of row 1 again, no clearing.
        EXPECT_EQ(messageFrame.find(ReadyText), std::string::npos);
        EXPECT_EQ(messageFrame.find("\x1b[2J"), std::string::npos);
        // On the last row the terminal has: the move there, the colours, the
        // message and an erase for the blanks after it.
        const std::string messageRow = "\x1b[" + std::to_string(rows) + ";1H";
        EXPECT_EQ(messageFrame.rfind(messageRow, 0), 0u) << testing::PrintToString(messageFrame);
        EXPECT_NE(messageFrame.find(Message + "\x1b[K"), std::string::npos) << testing::PrintToString(messageFrame);
        EXPECT_LT(messageFrame.size(), 64u) << testing::PrintToString(messageFrame);
        if (rows == 24) {
            EXPECT_EQ(child.output.find("\x1b[25;"), std::string::npos) << "no row 25 to address";
        }
        const std::size_t beforeKey = child.output.size();
        child.Type("b");
        ASSERT_EQ(child.NextReport(), "key");
        if (rows == 24) {
            ASSERT_NE(child.WaitForOutput(IndicatorSent, beforeKey), std::string::npos) << "row 24 again";
            child.WaitUntilQuiet();
            const std::string keyFrame = child.output.substr(beforeKey);
            EXPECT_EQ(keyFrame.find(ReadyText), std::string::npos);
            EXPECT_EQ(keyFrame.find(Message), std::string::npos);
            EXPECT_EQ(keyFrame.rfind("\x1b[24;1H", 0), 0u) << testing::PrintToString(keyFrame);
            EXPECT_LT(keyFrame.size(), 128u) << "row 24's cells, the move and the colours\n"
                                             << testing::PrintToString(keyFrame);
        } else {
            child.WaitUntilQuiet();
            EXPECT_EQ(child.output.find(IndicatorSent, beforeMessage), std::string::npos)
                << "row 24 was never covered\n" << child.output.substr(beforeMessage);
        }
        child.Type("q");
        ASSERT_EQ(child.WaitForEnd(), 0);
    }
}

}  // namespace
}  // namespace vrt
