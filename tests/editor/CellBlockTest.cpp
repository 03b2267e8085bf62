// Shift with an arrow in the page editor: a block of cells stretched from
// the cursor, drawn in reverse, set or cleared whole by one Enter, which is
// one write of the page and one change that one Ctrl+Z takes back.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EditorRun.h"
#include "grid/GridDrawing.h"
#include "grid/GridGeometry.h"
#include "storage/journal/Journal.h"
#include "support/FaultInjection.h"

namespace vrt {
namespace {

// 2 rows by 3 columns of width 4 from column 8: marks at 9, 13, 17.
DatabaseLayout SmallLayout() { return MakeLayout(2, 8, 3, 4); }

std::string Record(const std::string& row1, const std::string& row2) {
    return row1 + row2 + std::string(NameWidth + DepartmentWidth, '\0');
}

std::string Zeros(int count) { return std::string(static_cast<std::size_t>(count), '\0'); }

std::vector<std::string> Repeated(const std::string& key, int times) { return std::vector<std::string>(times, key); }

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> keys;
    for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

// The journal's entries, oldest first.
std::vector<JournalEntry> Entries(const DatabaseLayout& layout) {
    Journal journal;
    OpenJournal(journal, layout.parameterFileName, false);
    std::vector<JournalEntry> entries = EntriesFrom(journal, 0);
    CloseJournal(journal);
    return entries;
}

TEST(CellBlock, EnterSetsOrClearsEveryCellOfTheBlockOnShapesAtTheGridsEdges) {
    const struct {
        const char* what;
        std::string before;  // "" for a page never written
        std::vector<std::string> keys;
        std::string after;
    } cases[] = {
        {"a row from its first cell to the right edge", "", {KeyShiftRight, KeyShiftRight, KeyEnter},
         Record("\x02\x02\x02", "   ")},
        {"Shift past the right and bottom edges stops there: the whole grid", "",
         Joined({{KeyShiftDown, KeyShiftDown}, Repeated(KeyShiftRight, 5), {KeyEnter}}),
         Record("\x02\x02\x02", "\x02\x02\x02")},
        {"Shift against the top edge: a block of the one cell", "", {KeyShiftUp, KeyEnter}, Record("\x02  ", "   ")},
        {"stretched up and left from the bottom right corner", "",
         {KeyRight, KeyRight, KeyDown, KeyShiftLeft, KeyShiftUp, KeyEnter}, Record(" \x02\x02", " \x02\x02")},
        {"a column down the left edge", "", {KeyShiftDown, KeyEnter}, Record("\x02  ", "\x02  ")},
        {"stretched and drawn back to one column", "",
         {KeyRight, KeyShiftRight, KeyShiftDown, KeyShiftLeft, KeyEnter}, Record(" \x02 ", " \x02 ")},
        // The cell under the cursor decides: empty, all are set; marked, all are cleared.
        {"the cursor's cell empty: the marked and the empty are all set", Record("\x02 \x02", "\x02  "),
         {KeyRight, KeyShiftDown, KeyShiftRight, KeyEnter}, Record("\x02\x02\x02", "\x02\x02\x02")},
        {"the cursor's cell marked: all are cleared", Record("\x02 \x02", "\x02 \x02"),
         {KeyShiftRight, KeyShiftRight, KeyShiftDown, KeyEnter}, Record("   ", "   ")},
        {"a second Enter on the same block takes it back", "",
         {KeyShiftRight, KeyShiftDown, KeyEnter, KeyEnter}, Record("   ", "   ")},
        // Esc and a plain arrow drop the block: Enter is then the one cell's.
        {"Esc drops the block, and the editor stays", "", {KeyShiftRight, KeyShiftDown, KeyEsc, KeyEnter},
         Record("   ", " \x02 ")},
        {"a plain arrow drops the block", "", {KeyShiftRight, KeyShiftRight, KeyLeft, KeyEnter},
         Record(" \x02 ", "   ")},
        {"a new Shift after the drop begins at the cursor", "",
         {KeyShiftRight, KeyDown, KeyShiftRight, KeyEnter}, Record("   ", " \x02\x02")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(SmallLayout());
        if (!c.before.empty()) WriteFile("T.@#@", c.before);
        run.Keys(c.keys);
        EXPECT_FALSE(run.Runs()) << "still editing";
        EXPECT_EQ(run.File(), c.after);
    }
}

// Ten columns of width 17, four to a column screen: a block from column 3
// across into the second screen. The cells of the block are set on both
// screens; of the other cells, those of the screen shown are stored as
// shown (any byte but a mark is a blank), the rest keep the file's bytes.
TEST(CellBlock, ABlockAcrossColumnScreensIsSetOnEveryScreen) {
    const struct {
        const char* what;
        std::vector<std::string> keys;
        std::string cells;  // the row afterwards
        const char* indicator;
    } cases[] = {
        {"from the first screen into the second", Joined({{KeyRight, KeyRight}, Repeated(KeyShiftRight, 3), {KeyEnter}}),
         "ab\x02\x02\x02\x02  ij", "Record 1 of 1   page 2  "},
        {"from the second screen back into the first",
         Joined({Repeated(KeyRight, 5), Repeated(KeyShiftLeft, 3), {KeyEnter}}), "  \x02\x02\x02\x02ghij",
         "Record 1 of 1   page 1  "},
        {"over all three screens", Joined({Repeated(KeyShiftRight, 9), {KeyEnter}}), std::string(10, '\x02'),
         "Record 1 of 1   page 3  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(MakeLayout(1, 12, 10, 17));
        WriteFile("T.@#@", std::string("abcdefghij") + std::string(55, 'n'));
        run.Keys(c.keys);
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), c.cells + std::string(55, 'n'));
        EXPECT_EQ(run.Row(24).substr(0, 24), c.indicator);
    }
}

// The block in black on grey over every screen column of its cells, its
// marks still there; the cursor's stars on it; nothing else in reverse, and
// after Esc nothing at all.
TEST(CellBlock, TheBlockIsDrawnInReverseWithItsMarksAndDroppedByEsc) {
    EditorRun run(SmallLayout());
    WriteFile("T.@#@", Record("\x02  ", " \x02 "));
    run.Keys({KeyShiftRight, KeyShiftDown});
    Screen withBlock;
    run.beforeKey = [&](const std::string& key) {
        if (key == KeyEsc) withBlock = run.console.screen;
    };
    run.Keys({KeyEsc});
    EXPECT_FALSE(run.Runs());
    for (int row = 2; row <= 3; ++row) {
        for (int column = 8; column <= 19; ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            const bool star = row == 3 && (column == 12 || column == 14);
            const int attribute = CellAt(withBlock, row, column).attribute;
            if (star) {
                EXPECT_EQ(attribute, 0x0A);
            } else if (column <= 15) {
                EXPECT_EQ(attribute, 0x70);
            } else {
                EXPECT_EQ(attribute / 16, 0) << "right of the block";
            }
            EXPECT_EQ(CellAt(run.console.screen, row, column).attribute / 16, 0) << "no reverse after Esc";
        }
    }
    EXPECT_EQ(CellAt(withBlock, 2, 9).code, MarkCharacter);
    EXPECT_EQ(CellAt(withBlock, 3, 13).code, MarkCharacter);
    EXPECT_EQ(CellAt(withBlock, 3, 12).code, '*') << "the cursor's stars on the block";
    EXPECT_EQ(CellAt(withBlock, 3, 8).code, '.') << "the guide line's dots stay";
    EXPECT_TRUE(IsOpen(run.pageFile)) << "Esc with a block only drops it";
}

// One Enter on a block of a whole 17 x 100 page: the same system calls as
// an Enter on one cell (the journal's entry, then the page's changed bytes
// in one write, each synced), one entry in the journal, and one Ctrl+Z
// takes it all back.
TEST(CellBlock, OneEnterIsOneWriteAndOneChangeThatOneUndoTakesBack) {
    const DatabaseLayout layout = MakeLayout(17, 4, 100, 4);
    const std::string page = EncodeRecord(TestPage(layout, "LEE", "FARM", {{3, 40}, {16, 99}}));
    struct Outcome {
        std::vector<long long> calls;  // of the key before the last, by kind
        std::vector<JournalEntry> entries;
        std::string filled;  // the file after the key before the last
        std::string undone;  // and after the last
    };
    auto run = [&](std::vector<std::string> keys) {
        EditorRun editor(layout);
        WriteFile("T.@#@", page);
        keys.push_back(KeyCtrlZ);
        editor.Keys(keys);
        Outcome outcome;
        std::optional<InjectedFault> counting;
        std::size_t seen = 0;
        editor.beforeKey = [&](const std::string&) {
            ++seen;
            if (seen == keys.size() - 1) counting.emplace(FileCall::Count, 0, 0);
            if (seen != keys.size()) return;
            for (int call = 0; call < static_cast<int>(FileCall::Count); ++call) {
                outcome.calls.push_back(counting->CountOf(static_cast<FileCall>(call)));
            }
            counting.reset();
            outcome.entries = Entries(layout);
            outcome.filled = editor.File();
        };
        EXPECT_FALSE(editor.Runs());
        outcome.undone = editor.File();
        return outcome;
    };
    const Outcome single = run({KeyEnter});
    const Outcome whole = run(Joined({Repeated(KeyShiftDown, 16), Repeated(KeyShiftRight, 99), {KeyEnter}}));
    EXPECT_EQ(whole.calls, single.calls);
    EXPECT_EQ(whole.calls[static_cast<int>(FileCall::Pwrite)] + whole.calls[static_cast<int>(FileCall::Write)], 2)
        << "the journal's entry and the page's bytes";
    PageRecord record = ZeroPage(layout.rowCount, layout.columnCount);
    DecodeRecord(whole.filled, record);
    for (const std::string& cells : record.rowCells) EXPECT_EQ(cells, std::string(100, '\x02'));
    EXPECT_EQ(record.name, FitField("LEE", NameWidth));
    ASSERT_EQ(whole.entries.size(), 1u);
    EXPECT_EQ(whole.entries[0].kind, EntryKind::Record);
    EXPECT_EQ(whole.entries[0].before, page);
    EXPECT_EQ(whole.undone, page) << "one Ctrl+Z takes the block back";
}

// Another window's change of a cell outside the block, made while this one
// shows the block, stays: the block's write is of the record as the file
// holds it under the change lock, with only the block's cells changed.
TEST(CellBlock, AnotherWindowsChangeOutsideTheBlockStays) {
    const DatabaseLayout layout = MakeLayout(2, 12, 10, 17);
    const struct {
        const char* what;
        int row, column;  // the other window's mark
        std::string row1, row2;
    } cases[] = {
        // Of the screen shown, columns 3 and 4 are stored as the blanks they
        // show; columns 5 to 10 keep their zero bytes.
        {"on the column screen shown", 2, 4, std::string("\x02\x02  ") + Zeros(6), std::string("   \x02") + Zeros(6)},
        {"on a column screen not shown", 2, 9, std::string("\x02\x02  ") + Zeros(6),
         std::string("    ") + Zeros(4) + "\x02" + Zeros(1)},
        {"in the block's row, right of it", 1, 3, std::string("\x02\x02\x02 ") + Zeros(6), std::string("    ") + Zeros(6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(layout);
        run.shared = true;
        WriteFile("T.@#@", EncodeRecord(ZeroPage(2, 10)));
        PageFile other;
        OpenPageFile(other, layout.pageFileName, layout.rowCount, layout.columnCount);
        LockForEditing(other, LockHolder::Editor, LockMode::Shared);
        OpenJournal(other.journal, layout.parameterFileName, true);
        other.journal.needsChangeLock = true;
        run.Keys({KeyShiftRight, KeyEnter});
        run.beforeKey = [&](const std::string& key) {
            if (key != KeyEnter) return;
            PageRecord record;
            ReadRecord(other, 1, record);
            record.rowCells[static_cast<std::size_t>(c.row - 1)][static_cast<std::size_t>(c.column - 1)] =
                static_cast<char>(MarkedCell);
            ASSERT_TRUE(WritePageChange(other, 1, record));
        };
        EXPECT_FALSE(run.Runs());
        ClosePageFile(other);
        const std::string file = run.File();
        ASSERT_EQ(file.size(), 75u);
        EXPECT_EQ(file.substr(0, 10), c.row1);
        EXPECT_EQ(file.substr(10, 10), c.row2);
    }
}

}  // namespace
}  // namespace vrt
