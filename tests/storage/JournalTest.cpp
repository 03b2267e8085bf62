/*
 * Tests the journal, a file of numbered entries with one line each. The first test encodes entries
 * of each kind, decodes them and damages their lines. The fixture's tests then append through an
 * open journal, close and reopen it, and read the numbers back from the newest entry to the
 * oldest. They also check that opening repairs an unfinished end and turns down what is not a
 * regular file.
 */
#include "storage/journal/Journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "common/FileErrors.h"
#include "support/TempDirectory.h"

namespace vrt {
namespace {

// Leaves seq, time and uid alone: AppendEntry gives the entry its number, and the encoding test
// sets all three itself.
JournalEntry Mark(long long page, int row, int column, char before, char after) {
    JournalEntry entry;
    entry.kind = EntryKind::Mark;
    entry.page = page;
    entry.row = row;
    entry.column = column;
    entry.before = std::string(1, before);
    entry.after = std::string(1, after);
    return entry;
}

// Every kind of entry comes back from its line as it went in, bytes of every
// value included; a line changed in any one byte, or cut short, is refused.
TEST(JournalEntryTest, EveryKindRoundTripsAndAnyDamagedLineIsRefused) {
    std::string everyByte;
    for (int code = 0; code < 256; ++code) everyByte += static_cast<char>(code);
    std::vector<JournalEntry> entries;
    entries.push_back(Mark(100000, 17, 100, 2, 32));
    JournalEntry fields;
    fields.kind = EntryKind::Fields;
    fields.role = EntryRole::Undo;
    fields.target = 41;
    fields.page = 3;
    // Bytes 0 to 54 include the line feed and the blank, which would break up the line if they
    // were written as they are; bytes 200 to 254 cover the high range.
    fields.before = everyByte.substr(0, 55);
    fields.after = everyByte.substr(200, 55);
    entries.push_back(fields);
    JournalEntry deleted;
    deleted.kind = EntryKind::Delete;
    deleted.role = EntryRole::Redo;
    deleted.target = 7;
    deleted.page = 4;
    deleted.device = 0xfd01;
    deleted.inode = 1234567890123ull;
    deleted.oldPages = 13;
    deleted.newPages = 12;
    deleted.tempName = ".vrt-4242-0.tmp";
    deleted.before = everyByte;
    entries.push_back(deleted);
    JournalEntry layout;
    layout.kind = EntryKind::Layout;
    layout.detail = LayoutOverwritten;
    layout.row = 7;
    layout.column = 16;
    layout.oldPages = 13;
    layout.oldInode = 99;
    layout.parameterHash = HashBytes("x");
    layout.parameterFile = "AVAIL.VRT";
    layout.pageFile = "AVAIL.@#@";
    layout.tempName = ".vrt-1-0.tmp";
    entries.push_back(layout);
    // The same kind with another detail. It fills in fields the overwritten layout leaves at their
    // defaults, so both forms have to survive.
    JournalEntry changed = layout;
    changed.detail = LayoutChanged;
    changed.newPages = 13;
    changed.device = 0xfd01;
    changed.inode = 1234567890123ull;
    changed.tempName = ".vrt-1-0-pages.tmp";
    changed.oldLayout = everyByte;
    entries.push_back(changed);
    JournalEntry cancel;
    cancel.kind = EntryKind::Cancel;
    cancel.target = 5;
    entries.push_back(cancel);
    for (JournalEntry& entry : entries) {
        entry.seq = 1000000;
        entry.time = 1767500000;
        entry.uid = 1000;
        const std::string line = EncodeEntry(entry);
        SCOPED_TRACE(line);
        ASSERT_EQ(line.back(), '\n');
        // DecodeEntry takes the line without its line feed.
        const std::string text = line.substr(0, line.size() - 1);
        JournalEntry back;
        ASSERT_TRUE(DecodeEntry(text, back));
        // Encoding the decoded entry again compares all its encoded fields at once.
        EXPECT_EQ(EncodeEntry(back), line);
        unsigned uid = 0;
        char kind = 0;
        // PeekEntry gets the user and the kind alone and has to agree with the full decoding.
        ASSERT_TRUE(PeekEntry(text, uid, kind));
        EXPECT_EQ(uid, entry.uid);
        EXPECT_EQ(kind, static_cast<char>(entry.kind));
        // Samples every seventh byte. A '1' becomes '2' and anything else becomes '1', so the byte
        // is certain to differ.
        for (std::size_t at = 0; at < text.size(); at += 7) {
            std::string damaged = text;
            damaged[at] = damaged[at] == '1' ? '2' : '1';
            EXPECT_FALSE(DecodeEntry(damaged, back)) << "byte " << at;
        }
        EXPECT_FALSE(DecodeEntry(text.substr(0, text.size() - 3), back));
    }
    // A mark of the largest grid on page 100,000, at entry 1,000,000.
    EXPECT_LE(EncodeEntry(entries[0]).size(), 64u);
}

class JournalTest : public testing::Test {
protected:
    TempDirectory folder;
    Journal journal;
    // Runs after a failed ASSERT too, and while folder still exists. A test may have closed the
    // journal already, so closing twice must be allowed.
    void TearDown() override { CloseJournal(journal); }

    // Walks back from the end until PreviousEntry finds no more, so the newest number comes first.
    std::vector<long long> SeqsFromEnd() {
        std::vector<long long> seqs;
        JournalReader reader;
        ReadFromEnd(reader, journal);
        JournalEntry entry;
        while (PreviousEntry(reader, entry)) seqs.push_back(entry.seq);
        return seqs;
    }
};

TEST_F(JournalTest, EntriesAreNumberedAndReadFromTheEndAcrossReopening) {
    ASSERT_TRUE(OpenJournal(journal, "T.VRT", true));
    EXPECT_EQ(journal.fileName, "T.JNL");
    EXPECT_FALSE(std::filesystem::exists("T.JNL")) << "made by the first entry, not by opening";
    // Enough entries to take several blocks from the end.
    for (int i = 0; i < 3000; ++i) {
        JournalEntry entry = Mark(i + 1, 1, 1, 32, 2);
        // AppendEntry writes the number it assigned into the entry passed to it.
        ASSERT_TRUE(AppendEntry(journal, entry));
        ASSERT_EQ(entry.seq, i + 1);
    }
    CloseJournal(journal);
    // The lower-case name has to find T.JNL, and the last number has to come from the file, since
    // closing ended the earlier state.
    ASSERT_TRUE(OpenJournal(journal, "t.vrt", true));
    EXPECT_EQ(journal.lastSeq, 3000);
    JournalEntry next = Mark(1, 1, 1, 2, 32);
    ASSERT_TRUE(AppendEntry(journal, next));
    EXPECT_EQ(next.seq, 3001);
    const std::vector<long long> back = SeqsFromEnd();
    ASSERT_EQ(back.size(), 3001u);
    for (std::size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], 3001 - static_cast<long long>(i));
}

// What a crash leaves of an entry being appended (a line without its end, a
// line whose bytes were not all written) is cut off at the next opening for
// writing, and the next entry takes its number.
TEST_F(JournalTest, ATornTailIsCutOffBeforeTheNextEntry) {
    // The second tail has its line feed, so finding the last line end is not enough: the last line
    // has to be checked as an entry too.
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        {"cut short", "3 1767500000 0 v CM 1 1 1 20 0"},
        {"garbled whole line", "3 1767500000 0 v CM 1 1 1 20 02 deadbeef\n"},
        {"zeros of a block never written", std::string(40, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case an empty folder, so that numbering starts again at 1.
        TempDirectory inner;
        ASSERT_TRUE(OpenJournal(journal, "T.VRT", true));
        for (int i = 0; i < 2; ++i) {
            JournalEntry entry = Mark(1, 1, 1, 32, 2);
            ASSERT_TRUE(AppendEntry(journal, entry));
        }
        const std::string whole = ReadFile("T.JNL");
        CloseJournal(journal);
        WriteFile("T.JNL", whole + c.tail);
        ASSERT_TRUE(OpenJournal(journal, "T.VRT", true));
        // Opening alone has to cut the tail, before anything is appended.
        EXPECT_EQ(ReadFile("T.JNL"), whole);
        JournalEntry entry = Mark(1, 1, 1, 2, 32);
        ASSERT_TRUE(AppendEntry(journal, entry));
        // The torn line also claimed 3; since it never became an entry, the number is free.
        EXPECT_EQ(entry.seq, 3);
        EXPECT_EQ(SeqsFromEnd(), (std::vector<long long>{3, 2, 1}));
        // Closed before inner goes out of scope and takes the folder with it.
        CloseJournal(journal);
    }
}

TEST_F(JournalTest, AJournalThatIsALinkOrAPipeIsRefusedAndAMissingOneReadsEmpty) {
    // Opening for reading succeeds when there is no journal, but leaves it not open and creates
    // nothing.
    ASSERT_TRUE(OpenJournal(journal, "T.VRT", false));
    EXPECT_FALSE(IsOpen(journal));
    EXPECT_FALSE(std::filesystem::exists("T.JNL"));
    WriteFile("elsewhere", "");
    ASSERT_EQ(symlink("elsewhere", "L.JNL"), 0);
    // ELOOP is what open gives for a link when told not to follow one.
    EXPECT_EQ(OpenJournal(journal, "L.VRT", true).error, ELOOP);
    ASSERT_EQ(mkfifo("P.JNL", 0644), 0);
    // A plain open of a pipe can wait for its other end, so the refusal must also come without
    // blocking.
    EXPECT_EQ(OpenJournal(journal, "P.VRT", true).error, NotRegularFile);
    EXPECT_EQ(ReadFile("elsewhere"), "");
}

}  // namespace
}  // namespace vrt
