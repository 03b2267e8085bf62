// Undo and redo in the page editor of the real program in tmux: Ctrl+Z takes
// a mark and a deletion back, Ctrl+Y makes the mark again, the bottom row
// says what was done, the program goes on running (Ctrl+Z does not suspend
// it in the editor), and the next run undoes what the last one did.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Tab] to edit NAME and DEPARTMENT";
// The small database's record: one cell, then the name and the department.
constexpr std::size_t RecordBytes = 56;

// Waits until the page file holds bytes; false after the timeout.
bool WaitForFile(const Tmux& tmux, const std::string& bytes) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (ReadFile(tmux.File("T.@#@")) == bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The page was never written: what is not a cell the editor shows stays the
// zeros it read as.
std::string Record(char cell) { return std::string(1, cell) + std::string(RecordBytes - 1, '\0'); }

TEST(UndoRedo, CtrlZAndCtrlYInTheEditorTakeChangesBackAndMakeThemAgainAcrossRuns) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    tmux.SendKey("Enter");
    ASSERT_TRUE(WaitForFile(tmux, Record('\x02')));
    tmux.SendKey("C-z");
    ASSERT_TRUE(tmux.WaitFor("Undone: R C set on page 1")) << tmux.Screen();
    EXPECT_TRUE(WaitForFile(tmux, Record('\0')));
    tmux.SendKey("C-y");
    ASSERT_TRUE(tmux.WaitFor("Redone: R C set on page 1")) << tmux.Screen();
    EXPECT_TRUE(WaitForFile(tmux, Record('\x02')));

    tmux.SendKey("DC");
    tmux.SendText("y");
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor("Page 1 deleted: Ctrl+Z brings it back")) << tmux.Screen();
    EXPECT_TRUE(WaitForFile(tmux, ""));
    tmux.SendKey("C-z");
    ASSERT_TRUE(tmux.WaitFor("Undone: page 1 deleted")) << tmux.Screen();
    EXPECT_TRUE(WaitForFile(tmux, Record('\x02')));
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();

    // The journal outlives the run: the mark made again is the last change
    // not undone.
    Tmux next;
    for (const char* name : {"vRT.dbs", "T.VRT", "T.@#@", "T.JNL"}) {
        WriteFile(next.File(name), ReadFile(tmux.File(name)));
    }
    next.StartVrt();
    ASSERT_TRUE(next.WaitFor(MenuPrompt)) << next.Screen();
    next.SendKey("2");
    ASSERT_TRUE(next.WaitFor(EditorHelp)) << next.Screen();
    next.SendKey("C-z");
    ASSERT_TRUE(next.WaitFor("Undone: R C set on page 1")) << next.Screen();
    EXPECT_TRUE(WaitForFile(next, Record('\0')));
    next.SendKey("C-z");
    ASSERT_TRUE(next.WaitFor("Nothing to undo")) << next.Screen();
}

}  // namespace
}  // namespace e2e
