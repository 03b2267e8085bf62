/*
 * Puts chosen damage into databases in temporary folders, runs check on them with and without
 * --repair, and compares what it prints, its exit status and the files it leaves. Page, WithByte
 * and ParameterText make file contents as strings, which are then written to disk, so a test knows
 * which byte is wrong and can work out both the message and the repaired file. Status 0 means no
 * problem is left, 1 that problems were reported, and 2 a refusal, whose message goes to the error
 * stream. File names are relative, so a TempDirectory has to exist before a database is written.
 * Some tests go through the command line with RunData, others call CheckDatabase directly with
 * string streams.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "data/DataFixture.h"
#include "data/check/CheckCommand.h"
#include "data/source/DataSource.h"
#include "storage/FileNames.h"
#include "storage/locks/EditLock.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

using namespace std::string_literals;

// Two rows of three columns: a record is 6 cells, 25 name bytes and 30
// department bytes.
const DatabaseLayout Layout = MakeLayout("T", {"Mon", "Tue"}, {"9", "10", "11"});
// Has to agree with Layout: 2 * 3 + 25 + 30 = 61. The lengths in the expected messages (142, 111,
// 122) are worked out from it too, so a change of the layout changes them all.
constexpr std::size_t RecordBytes = 61;

// One whole record of Layout, with Mon marked at 9 and 11 and Tue at 10. Cells come first, row by
// row, so byte 4 is Tue at 10 and the name begins at byte 6.
std::string Page(const std::string& name = "Ann", const std::string& department = "Ward 1") {
    return PageBytes(Layout, {"x.x", ".x."}, name, department);
}

// Works on its own copy, so the sound record it is given stays usable for the expected result. An
// offset past the end throws instead of writing outside the string.
std::string WithByte(std::string bytes, std::size_t at, char byte) {
    bytes.at(at) = byte;
    return bytes;
}

// A parameter file of one row and one column, with these lines for the
// page file name and the counts.
std::string ParameterText(const std::string& pageFile, const std::string& rows, const std::string& columns) {
    return pageFile + "\r\n" + rows + "\r\n4\r\n" + columns + "\r\n4\r\nR\r\nC\r\n";
}

// A parameter file H.VRT, named by the pointer file.
void WriteNamedParameterFile(const std::string& text) {
    // The page file is not created here, so the cases that use this are about the parameter file
    // alone. The pointer file lets check find H.VRT without an argument.
    WriteFile("H.VRT", text);
    WriteFile(PointerFileName, "H.VRT\r\n");
}

// The same few kilobytes of noise every run.
std::string Garbage() {
    std::mt19937 generator(20240229);
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(generator() & 0xff);
    return bytes;
}

// The iterator gives names in no set order, so they are sorted before two listings are compared.
// It skips only the entries for the folder and its parent; hidden names such as .vrt-1-0.tmp are
// listed, so a temporary file left behind shows up as a difference.
std::vector<std::string> ListDirectory() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts line ends, so empty output has 0 lines and a last line without its line end would not
// count.
std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// One folder and what check must say of it. The text in said is only searched for, so it may be
// part of a line; lines then makes sure that no further problem is reported beside it.
struct DamagedCase {
    std::string what;
    std::function<void()> make;  // writes the folder's files
    std::vector<std::string> args;
    std::string said;   // on standard output, or on the error stream for status 2
    std::size_t lines;  // of standard output
    int status;
};

// The helpers return functions instead of writing at once, because the folder of a case does not
// exist until the test's loop reaches it. Those functions capture their arguments by value: the
// parameters and temporaries they come from are gone by the time they run.
std::vector<DamagedCase> DamagedCases() {
    const auto sound = [] { WriteDatabase(Layout, Page() + Page("Bo", "Ops")); };
    const auto pages = [](const std::string& bytes) { return [bytes] { WriteDatabase(Layout, bytes); }; };
    const auto titled = [](std::vector<std::string> rows, std::vector<std::string> columns) {
        return [rows, columns] { WriteDatabase(MakeLayout("T", rows, columns), Page()); };
    };
    const auto named = [](const std::string& text) { return [text] { WriteNamedParameterFile(text); }; };
    const auto pointer = [](const std::string& fileName, const std::string& line) {
        return [fileName, line] {
            WriteDatabase(Layout, Page());
            // WriteDatabase has already left a pointer file in some spelling. All spellings are
            // removed so that the one written next, perhaps in another letter case, is the only
            // one check can find.
            for (const std::string& spelling : EverySpelling(PointerFileName)) unlink(spelling.c_str());
            WriteFile(fileName, line + "\r\n");
        };
    };
    // Shared by three cases: a parent folder, an absolute path, and a name with a NUL inside. The
    // last would look like a plain H if it were read as a C string.
    const std::string notPlain = "H.VRT: vrt refuses it: its page file name is not a plain file name";
    // Lengths can be traced by hand: two pages and 20 bytes are 2 * 61 + 20 = 142, and 61 - 20 =
    // 41 are lacking; one page and 50 bytes are 111, lacking 11. The 50 bytes count as a page and
    // the 20 do not, yet a file of a single byte counts as 1 page. Literals with a NUL carry the s
    // suffix, without which the string would end at the NUL. A control byte that occurs twice in a
    // field is named once: 27, 127, 27 gives "27, 127".
    return {
        {"sound database", sound, {}, "T.VRT: no problems", 1, 0},
        {"never-written page of zeros, named in another case", pages(Page() + std::string(RecordBytes, '\0')),
         {"t.vrt"}, "T.VRT: no problems", 1, 0},
        {"no page file yet", [] {
             WriteDatabase(Layout, "");
             // Removed rather than left empty: a new database may have no page file at all, and
             // that is no problem.
             unlink("T.@#@");
         }, {}, "T.VRT: no problems", 1, 0},
        {"last record mostly missing", pages(Page() + Page() + Page().substr(0, 20)), {},
         "T.@#@: length 142 is not a whole number of 61-byte records: the last record has 20 bytes and lacks 41 "
         "(vrt counts 2 pages, leaving those bytes out)",
         1, 1},
        {"last record nearly whole", pages(Page() + Page().substr(0, 50)), {},
         "T.@#@: length 111 is not a whole number of 61-byte records: the last record has 50 bytes and lacks 11 "
         "(vrt counts 2 pages, reading the missing bytes as 0)",
         1, 1},
        {"less than one record", pages(Page().substr(0, 1)), {}, "the last record has 1 byte and lacks 60 (vrt counts 1 page", 1, 1},
        {"stray cell byte", pages(Page() + WithByte(Page(), 4, '\x07')), {},
         "T.@#@: page 2, row \"Tue\", column \"10\": cell byte 7 (vrt shows it blank)", 1, 1},
        {"control byte in a name", pages(Page("An\x07n")), {}, "T.@#@: page 1, name \"An\\x07n\": control byte 7", 1, 1},
        {"control bytes in a department", pages(Page() + Page("Bo", "Ops\x1b[2J\x7f\x1b")), {},
         "T.@#@: page 2, department \"Ops\\x1B[2J\\x7F\\x1B\": control bytes 27, 127", 1, 1},
        {"control byte in a row title", titled({"Mon", "T\x01ue"}, {"9", "10", "11"}), {},
         "T.VRT: row 2 title \"T\\x01ue\": control byte 1 (change the title in vrt's setup)", 1, 1},
        {"NUL in a column title", titled({"Mon", "Tue"}, {"9", "1\0"s, "11"}), {}, "T.VRT: column 2 title \"1\\x00\": control byte 0", 1, 1},
        {"page file in the parent", named(ParameterText("../victim.@#@", "1", "1")), {}, notPlain, 1, 1},
        {"page file by absolute path",
         [] { WriteNamedParameterFile(ParameterText(std::filesystem::current_path().parent_path() / "victim.@#@", "1", "1")); },
         {}, notPlain, 1, 1},
        {"page file name with a NUL", named(ParameterText("H\0/../../victim.@#@"s, "1", "1")), {}, notPlain, 1, 1},
        {"0 rows", named(ParameterText("H.@#@", "0", "1")), {}, "H.VRT: vrt refuses it: it has 0 rows; a database has 1 to 17", 1, 1},
        {"101 columns", named(ParameterText("H.@#@", "1", "101")), {},
         "H.VRT: vrt refuses it: it has 101 columns; a database has 1 to 100", 1, 1},
        {"garbage for a parameter file", named(Garbage()), {}, "H.VRT: vrt refuses it: its row count (line 2) is not a number", 1, 1},
        {"no page file named", named(ParameterText("", "1", "1")), {}, "H.VRT: names no page file", 1, 1},
        {"pointer naming a path", pointer(PointerFileName, "../T.VRT"), {},
         "vRT.dbs: its first line \"../T.VRT\" names a path or is not a plain file name (vrt ignores it)", 1, 1},
        {"pointer with a NUL, database given", pointer(PointerFileName, "T.VRT\0/../../T.VRT"s), {"T.VRT"},
         "vRT.dbs: its first line \"T.VRT\\x00/../../T.VRT\" names a path", 1, 1},
        {"pointer of 4000 bytes", pointer(PointerFileName, std::string(3996, 'N') + ".VRT"), {}, "NNN...\" names a path", 1, 1},
        {"pointer in another case naming a missing file", pointer("vrt.DBS", "GONE.VRT"), {},
         "vrt.DBS: names \"GONE.VRT\", which does not exist", 1, 1},
        {"a problem in every file", [] {
             // Five lines are expected: the pointer to a missing file, byte 127 in the column
             // title, the cell byte 120, the control byte in the name, and the one byte after the
             // 61 of the record, which begins a record that is not whole.
             WriteDatabase(MakeLayout("T", {"Mon", "Tue"}, {"9", "1\x7f", "11"}), WithByte(Page("\x1b"), 0, 'x') + "\x02");
             // Replaces the pointer file of WriteDatabase, so the database has to be given as an
             // argument for check to reach its other files.
             WriteFile("VRT.dbs", "GONE.VRT\r\n");
         },
         {"T.VRT"}, "T.@#@: page 1, row \"Mon\", column \"9\": cell byte 120", 5, 1},
        {"parameter file cut short", named("H.@#@\r\n 1 \r\n"), {}, "H.VRT: vrt refuses it: its row title width (line 3) is missing", 1, 1},
        {"parameter file naming itself", named(ParameterText("h.vrt", "1", "1")), {},
         "H.VRT: vrt refuses it: it names itself as its page file", 1, 1},
        {"page file named as the pointer file", named(ParameterText("VRT.DBS", "1", "1")), {},
         "its page file name is that of the pointer file", 1, 1},
        {"escape bytes in the page file name", named(ParameterText("H\x1b[2J.@#@", "1", "1")), {},
         "its page file name holds control characters", 1, 1},
        {"pointer file a link", [] {
             WriteDatabase(Layout, Page());
             for (const std::string& spelling : EverySpelling(PointerFileName)) unlink(spelling.c_str());
             WriteFile("elsewhere", "T.VRT\r\n");
             // The link leads to a pointer file with good contents, so the report can only come
             // from its being a link.
             symlink("elsewhere", PointerFileName);
         }, {"T.VRT"}, "vRT.dbs: is a symbolic link (vrt does not read it)", 1, 1},
        {"pointer file a pipe", [] {
             WriteDatabase(Layout, Page());
             for (const std::string& spelling : EverySpelling(PointerFileName)) unlink(spelling.c_str());
             // A plain open of a pipe for reading waits until something writes to it. Nothing does
             // here, so a check that opened it that way before looking at its type would hang the
             // test instead of failing it.
             mkfifo(PointerFileName, 0644);
         }, {"T.VRT"}, "vRT.dbs: is not a regular file (vrt does not read it)", 1, 1},
        {"VRT.TXT a link", [] {
             WriteDatabase(Layout, Page());
             // The target need not exist, as a symbolic link can be made to any name. Here the
             // link itself is the problem.
             symlink("/tmp/outside.txt", "VRT.TXT");
         }, {}, "VRT.TXT: is a symbolic link (vrt does not write it)", 1, 1},
        {"parameter file a pipe", [] {
             mkfifo("H.VRT", 0644);
             WriteFile(PointerFileName, "H.VRT\r\n");
         }, {}, "H.VRT: vrt refuses it: it is not a regular file", 1, 1},
        {"page file a link", [] {
             WriteDatabase(Layout, "");
             // A link cannot be made over an existing name, so the empty page file goes first.
             unlink("T.@#@");
             WriteFile("outside", Page());
             symlink("outside", "T.@#@");
         }, {}, "T.@#@: a symbolic link; vrt does not use it", 0, 2},
        {"page file a link, repaired", [] {
             WriteDatabase(Layout, "");
             unlink("T.@#@");
             // Seven bytes are less than a record, so there is something to pad; the refusal
             // therefore comes from the link and not from a lack of work.
             WriteFile("outside", Page().substr(0, 7));
             symlink("outside", "T.@#@");
         }, {"--repair", "--partial", "pad"}, "T.@#@: a symbolic link; vrt does not use it", 0, 2},
        {"page file a pipe", [] {
             WriteDatabase(Layout, "");
             unlink("T.@#@");
             mkfifo("T.@#@", 0644);
         }, {}, "T.@#@: not a regular file; vrt does not use it", 0, 2},
        {"no pointer file", [] {}, {}, "no vRT.dbs here names a current database", 0, 2},
        {"empty pointer file", [] { WriteFile("VRT.DBS", ""); }, {}, "VRT.DBS: names no current database", 0, 2},
        {"no such database", sound, {"NONE.VRT"}, "NONE.VRT: no such parameter file", 0, 2},
        {"--partial without --repair", sound, {"--partial", "pad"}, "--partial goes with --repair", 0, 2},
    };
}

TEST(Check, DamagedFoldersAreReportedWithTheirExitStatus) {
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        c.make();
        // Taken after the folder is made and before check runs, so the comparison at the end sees
        // only what check itself adds or removes.
        const std::vector<std::string> before = ListDirectory();
        std::vector<std::string> args{"check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        // A refusal says why on the error stream and leaves standard output empty, which is why
        // those cases expect 0 lines. In the other cases the report is standard output and the
        // error stream has to stay empty.
        const std::string& said = c.status == ExitRefused ? result.err : result.out;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(LineCount(result.out), c.lines) << result.out;
        if (c.status != ExitRefused) {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(ListDirectory(), before) << "check without --repair writes nothing";
    }
}

// 10,000 pages of the largest layout: more than one block of records, with
// stray bytes on the first page, on both sides of the first block's end and
// on the last page.
struct CheckLargeDatabase : testing::Test {
    // Makes a page file of 10,000 * 1755 = 17,550,000 bytes, some 17 blocks of 1 MiB, so that page
    // numbers have to be carried on from block to block.
    static constexpr long long Pages = 10000;
    TempDirectory dir;
    DatabaseLayout layout;
    std::string bytes;
    long long recordLength = 0;

    // Leaves the pages in bytes without writing them, so that a test can damage them in memory
    // first. The marks given reach only the first three columns of a row.
    void SetUp() override {
        std::vector<std::string> rows, columns;
        for (int i = 1; i <= MaxRows; ++i) rows.push_back("R" + std::to_string(i));
        for (int i = 1; i <= MaxColumns; ++i) columns.push_back("C" + std::to_string(i));
        layout = MakeLayout("BIG", rows, columns, 4, 1);
        recordLength = RecordLength(MaxRows, MaxColumns);
        const std::string page = PageBytes(layout, std::vector<std::string>(MaxRows, "x.x"), "Ann", "Ops");
        for (long long n = 0; n < Pages; ++n) bytes += page;
    }
    // The first byte of page n's cell in row and column (from 1).
    char& Cell(long long n, int row, int column) {
        // Pages, rows and columns count from 1, offsets from 0: Cell(2, 1, 3) is byte 1 * 1755 + 0
        // * 100 + 2 = 1757. The reference points into bytes, so it holds only as long as that
        // string is not resized.
        return bytes[static_cast<std::size_t>((n - 1) * recordLength + (row - 1) * MaxColumns + column - 1)];
    }
    // The first byte of page n's name, right behind the page's 17 * 100 = 1700 cells.
    char& Name(long long n) { return bytes[static_cast<std::size_t>((n - 1) * recordLength + MaxRows * MaxColumns)]; }
};

TEST_F(CheckLargeDatabase, EveryStrayByteIsALineAndTheRepairMendsEachOne) {
    // 1 MiB blocks hold 597 records of 1755 bytes.
    const std::string sound = bytes;
    // 597 records take 1,047,735 bytes of a block, and the 841 left over are less than a record.
    // Page 597 is thus the last of the first block and page 598 opens the second, where a
    // miscounted page number would show. The letter x is a stray as well: it stands for a mark in
    // the text given to PageBytes, not in the file.
    Cell(1, 1, 1) = '\x01';
    Cell(597, 17, 100) = '\xff';
    Cell(598, 1, 1) = 'x';
    Cell(Pages, 9, 50) = '\x03';
    Name(Pages) = '\x1b';
    WriteDatabase(layout, bytes);

    std::ostringstream out, err;
    EXPECT_EQ(CheckDatabase({}, out, err), ExitProblemsFound) << err.str();
    EXPECT_EQ(out.str(),
              "BIG.@#@: page 1, row \"R1\", column \"C1\": cell byte 1 (vrt shows it blank)\n"
              "BIG.@#@: page 597, row \"R17\", column \"C100\": cell byte 255 (vrt shows it blank)\n"
              "BIG.@#@: page 598, row \"R1\", column \"C1\": cell byte 120 (vrt shows it blank)\n"
              "BIG.@#@: page 10000, row \"R9\", column \"C50\": cell byte 3 (vrt shows it blank)\n"
              "BIG.@#@: page 10000, name \"\\x1Bnn\": control byte 27\n");

    std::ostringstream repairOut, repairErr;
    // The repair prints the same problem lines as the check before it, then one line of what it
    // did, so its output has to begin with that of the first run.
    EXPECT_EQ(CheckDatabase({"", true, PartialRecord::Unset}, repairOut, repairErr), ExitSuccess) << repairErr.str();
    EXPECT_EQ(repairOut.str(), out.str() + "BIG.@#@: repaired: 4 cells blanked, 1 name or department cleaned; the old "
                                           "file is kept as BIG.@#@.bak\n");
    std::string expected = sound;
    // Only these two strays fell on marked cells, whose marks the repair cannot bring back, so
    // they differ from the sound file. The other two fell on cells beyond the third column, where
    // a blank is what was there before.
    for (long long n : {1LL, 598LL}) expected[static_cast<std::size_t>((n - 1) * recordLength)] = static_cast<char>(EmptyCell);
    // The control byte took the place of the A in Ann and becomes a space, not a shift of the
    // rest: fields keep their length and later bytes their offsets.
    expected.replace(static_cast<std::size_t>((Pages - 1) * recordLength + MaxRows * MaxColumns), 1, " ");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a failure, 17
    // million bytes each.
    EXPECT_TRUE(ReadFile("BIG.@#@") == expected) << "the repaired page file is not the sound one with blanks";
    EXPECT_TRUE(ReadFile("BIG.@#@.bak") == bytes) << "the backup is not the damaged file";
}

// Page 1 sound; page 2 with a stray cell and a control byte in the name; a
// last record of 20 bytes with both as well.
struct CheckDamagedPages : testing::Test {
    TempDirectory dir;
    // Twenty bytes hold the 6 cells and the first 14 bytes of the name, so both kinds of damage
    // lie inside the cut. It is declared before original, which is built from it, as members are
    // initialised in the order of their declaration.
    const std::string tail = WithByte(Page("Zo\x1bq"), 1, '\x09').substr(0, 20);
    const std::string original = Page() + WithByte(Page("An\x07n"), 4, '\x07') + tail;
    // The same repaired, but for the last record.
    const std::string mended = Page() + PageBytes(Layout, {"x.x", "..."}, "An n", "Ward 1");
    // The stray at byte 1 fell on an unmarked cell, so blanking it gives the same cells as a sound
    // page, and only the space in the name tells the two apart.
    const std::string mendedTail = Page("Zo q").substr(0, 20);

    void SetUp() override { WriteDatabase(Layout, original); }
};

// The counts are the same for pad and cut: the cell and the name in the last record are counted as
// mended even where that record is then cut off.
TEST_F(CheckDamagedPages, RepairPadsOrCutsTheLastRecordAndKeepsTheOldFile) {
    const struct {
        std::string partial;
        std::string expected;
        std::string done;
    } cases[] = {
        {"pad", mended + mendedTail + std::string(RecordBytes - 20, '\0'),
         "T.@#@: repaired: 2 cells blanked, 2 names or departments cleaned, the last record padded with 41 zero bytes; "
         "the old file is kept as T.@#@.bak\n"},
        {"cut", mended,
         "T.@#@: repaired: 2 cells blanked, 2 names or departments cleaned, the last record's 20 bytes cut off; "
         "the old file is kept as T.@#@.bak\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partial);
        // Sets the start again for the second case. The old backup has to go as well, or the next
        // one would get a numbered name and not the one in the expected message.
        WriteFile("T.@#@", original);
        unlink("T.@#@.bak");
        const CommandResult repair = RunData({"check", "--repair", "--partial", c.partial});
        EXPECT_EQ(repair.status, 0) << repair.err;
        EXPECT_EQ(LineCount(repair.out), 6u) << repair.out;  // five problems, then the repair
        EXPECT_TRUE(repair.out.ends_with(c.done)) << repair.out;
        EXPECT_EQ(ReadFile("T.@#@"), c.expected);
        EXPECT_EQ(ReadFile("T.@#@.bak"), original);
        // The exact listing also shows that no temporary file stays behind.
        EXPECT_EQ(ListDirectory(), (std::vector<std::string>{"T.@#@", "T.@#@.bak", "T.JNL", "T.VRT", "VRT.dbs"}));
        // A second check has to find nothing, which shows that the repaired file keeps the rules
        // check itself applies, its length included.
        const CommandResult again = RunData({"check"});
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_EQ(again.out, "T.VRT: no problems\n");
    }
}

TEST_F(CheckDamagedPages, RepairIsRefusedWithoutAChoiceForTheLastRecordOrWhileVrtEdits) {
    const struct {
        std::string what;
        std::vector<std::string> args;
        bool locked;
        std::string said;
    } cases[] = {
        {"no --partial", {"check", "--repair"}, false, "T.@#@: its last record is not whole; choose --partial pad"},
        {"the editor's lock",
         {"check", "--repair", "--partial", "cut"},
         true,
         "T.@#@ is being edited in vrt by " + OurLoginName() + "; leave the editor and try again"},
    };
    const std::vector<std::string> before = ListDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened in both cases, so that the lock is the only difference between them. The lock
        // belongs to this open file and has to last while check runs, so the descriptor is closed
        // only afterwards.
        const int fd = open("T.@#@", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (c.locked) {
            ASSERT_TRUE(LockOpenFile(fd, LockHolder::Editor));
        }
        const CommandResult result = RunData(c.args);
        close(fd);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // A refusal comes before any writing: the page file is as it was, and there is neither a
        // backup nor a temporary file.
        EXPECT_EQ(ReadFile("T.@#@"), original);
        EXPECT_EQ(ListDirectory(), before);
    }
}

TEST_F(CheckDamagedPages, RepairKeepsThePermissionBits) {
    for (const mode_t mode : {0600, 0664, 0604}) {
        SCOPED_TRACE(mode);
        // A new file for each mode, since the last round left a repaired one with the mode of that
        // round. chmod then sets the exact bits, which the umask would otherwise narrow.
        unlink("T.@#@");
        WriteFile("T.@#@", original);
        ASSERT_EQ(chmod("T.@#@", mode), 0);
        std::ostringstream out, err;
        EXPECT_EQ(CheckDatabase({"", true, PartialRecord::Cut}, out, err), ExitSuccess) << err.str();
        struct stat status {};
        ASSERT_EQ(stat("T.@#@", &status), 0);
        // The mask drops the file type from st_mode and keeps the permission bits together with
        // set-user-ID, set-group-ID and sticky, so a bit gained there would also fail.
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(ReadFile("T.@#@"), mended);
        // Frees the backup's name for the next mode, whatever letter case it was written in.
        for (const std::string& backup : EverySpelling("T.@#@.bak")) unlink(backup.c_str());
    }
}

// A page file that may not be written is reported, not replaced.
TEST_F(CheckDamagedPages, AReadOnlyPageFileIsNotRepaired) {
    ASSERT_EQ(chmod("T.@#@", 0444), 0);
    // Root may write a file whatever its mode says, so the check runs where permission bits count.
    // If that cannot be had, the returned text is not empty and becomes the reason for skipping
    // the test.
    const std::string skipped = RunWithFilePermissions([&] {
        std::ostringstream out, err;
        EXPECT_EQ(CheckDatabase({"", true, PartialRecord::Cut}, out, err), ExitRefused);
        EXPECT_EQ(err.str(), "vrt-data: T.@#@: Permission denied; nothing is repaired\n");
        EXPECT_EQ(ReadFile("T.@#@"), original);
        EXPECT_TRUE(EverySpelling("T.@#@.bak").empty());
    });
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// T.@#@.bak is taken, and t.@#@.BAK.1 takes T.@#@.bak.1 although the spelling differs, so the
// first free name is T.@#@.bak.2. The files already there must not be overwritten, as they may be
// earlier backups.
TEST_F(CheckDamagedPages, BackupTakesTheFirstFreeNameInAnyLetterCase) {
    WriteFile("T.@#@.bak", "first");
    WriteFile("t.@#@.BAK.1", "second");
    std::ostringstream out, err;
    EXPECT_EQ(CheckDatabase({"", true, PartialRecord::Pad}, out, err), ExitSuccess) << err.str();
    EXPECT_NE(out.str().find("the old file is kept as T.@#@.bak.2\n"), std::string::npos) << out.str();
    EXPECT_EQ(ReadFile("T.@#@.bak.2"), original);
    EXPECT_EQ(ReadFile("T.@#@.bak"), "first");
    EXPECT_EQ(ReadFile("t.@#@.BAK.1"), "second");
}

// A process that has ended, as the writer of a temporary file.
pid_t EndedProcess() {
    const pid_t ended = fork();
    // _exit leaves at once, without the exit handlers and buffered output the child has copied
    // from the test program.
    if (ended == 0) _exit(0);
    EXPECT_GT(ended, 0);
    // Waiting is needed, not only tidy: a child that has ended but was not waited for keeps its
    // process number, and would still look like a running writer.
    EXPECT_EQ(waitpid(ended, nullptr, 0), ended);
    return ended;
}

// What a writer killed mid-write leaves beside the file it was replacing;
// a writer still at work is left alone.
TEST(CheckLeftovers, TemporaryFilesOfEndedWritersAreNamed) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("T", {"R"}, {"A"});
    WriteDatabase(layout, PageBytes(layout, {"x"}, "Ann", "Ops"));
    const pid_t ended = EndedProcess();
    const std::string left = ".vrt-" + std::to_string(ended) + "-0.tmp";
    // Its 16 bytes are fewer than the 56 of the page file (1 cell, 25 and 30), so it cannot hold
    // more than the page file does, and check may call it deletable.
    WriteFile(left, "half a page file");
    // This process is running, so its file counts as being written. The next name has no process
    // number in it. The output is compared whole, so a word about either would fail the test.
    WriteFile(".vrt-" + std::to_string(getpid()) + "-0.tmp", "being written");
    WriteFile(".vrt-notes.tmp", "someone else's");

    std::ostringstream out, err;
    EXPECT_EQ(CheckDatabase({}, out, err), ExitProblemsFound) << err.str();
    EXPECT_EQ(out.str(), left + ": left by a write that was cut off (process " + std::to_string(ended) +
                             " has ended); the file it was to replace is whole, and this one can be deleted\n");
    EXPECT_EQ(ReadFile(left), "half a page file") << "only named, not deleted";
}

// A temporary file that may hold the pages no page file holds (a page
// file renamed to its name, say) is never called deletable: check says how
// to put it back, and --repair leaves it where it is.
TEST(CheckLeftovers, AFileThatMayHoldTheOnlyCopyOfPagesIsNeverCalledDeletable) {
    const std::string pages = Page() + Page("Bo", "Ops");
    const std::string left = ".vrt-" + std::to_string(EndedProcess()) + "-0.tmp";
    const struct {
        std::string what;
        std::function<void()> make;
        std::string said;
        // False where T.@#@ already holds pages, which a rename would replace. In the last case
        // the missing page file is that of U, while T.@#@ with its 183 bytes is sound and longer
        // than the leftover.
        bool putBack;  // renamed as it says, the file is the page file again
    } cases[] = {
        {"the page file renamed to its name",
         [&] {
             WriteDatabase(Layout, pages);
             ASSERT_EQ(rename("T.@#@", left.c_str()), 0);
         },
         "it holds 122 bytes while T.@#@ is missing, and may be the only copy of T.VRT's pages: do not delete it; if it "
         "is that page file, rename it to T.@#@",
         true},
        {"the page file empty",
         [&] {
             WriteDatabase(Layout, "");
             WriteFile(left, pages);
         },
         "it holds 122 bytes while T.@#@ is empty, and may be the only copy of T.VRT's pages", true},
        {"longer than the page file",
         [&] {
             WriteDatabase(Layout, Page());
             WriteFile(left, pages);
         },
         "it holds 122 bytes, more than the 61 of T.@#@, and may hold pages found nowhere else: do not delete it; if "
         "it is T.VRT's page file, set T.@#@ aside and rename this one to T.@#@",
         false},
        {"the page file of another database missing",
         [&] {
             WriteDatabase(Layout, pages + Page("Cy", "Desk"));
             // Writes only the parameter file of U, so U.@#@ is missing while the current database
             // T is whole: check has to look at the other databases in the folder too.
             ASSERT_TRUE(WriteParameterFile(MakeLayout("U", {"Mon"}, {"9"})));
             WriteFile(left, pages);
         },
         "it holds 122 bytes while U.@#@ is missing, and may be the only copy of U.VRT's pages", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        c.make();
        // With --repair the status is 1 as well, since the repair mends page files and leaves this
        // one to the user.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"check"}, {"check", "--repair"}}) {
            const CommandResult result = RunData(args);
            EXPECT_EQ(result.status, 1) << result.err;
            EXPECT_NE(result.out.find(left + ": left by a write that was cut off (process "), std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find(c.said), std::string::npos) << result.out;
            // The ordinary message ends in "can be deleted", while the warning says "do not delete
            // it", so searching for this word tells the two apart.
            EXPECT_EQ(result.out.find("deleted"), std::string::npos) << result.out;
            EXPECT_EQ(ReadFile(left), pages);
        }
        if (c.putBack) {
            // Does what the message advises. Where T.@#@ exists and is empty, rename replaces it,
            // so both cases end with the two pages back in place.
            ASSERT_EQ(rename(left.c_str(), "T.@#@"), 0);
            const CommandResult put = RunData({"check"});
            EXPECT_EQ(put.status, 0) << put.out;
            EXPECT_EQ(put.out, "T.VRT: no problems\n");
            EXPECT_EQ(ReadFile("T.@#@"), pages);
        }
    }
}

// After a repair the status tells what is still wrong, not what was found: 0 if the page file was
// the only trouble, 1 if a title, the pointer or the layout still needs a person.
TEST(CheckRepair, StatusTellsWhetherProblemsOutsideThePageFileRemain) {
    const auto damaged = [] { WriteDatabase(Layout, WithByte(Page(), 0, '\x09')); };
    const struct {
        std::string what;
        std::function<void()> make;
        std::vector<std::string> args;
        std::string pageFile;
        int status;
        bool repaired;
    } cases[] = {
        {"sound database", [] { WriteDatabase(Layout, Page()); }, {}, "T.@#@", 0, false},
        {"only the page file", damaged, {}, "T.@#@", 0, true},
        {"a title as well",
         [] { WriteDatabase(MakeLayout("T", {"Mon", "Tue"}, {"\x07", "10", "11"}), WithByte(Page(), 0, '\x09')); },
         {}, "T.@#@", 1, true},
        {"the pointer as well",
         [damaged] {
             damaged();
             WriteFile("VRT.dbs", "../T.VRT\r\n");
         },
         {"T.VRT"}, "T.@#@", 1, true},
        {"a refused layout",
         [] {
             // With 0 rows there is no record length to divide the page file by, so its stray byte
             // can neither be placed nor mended, and the file stays as it is.
             WriteNamedParameterFile(ParameterText("H.@#@", "0", "1"));
             WriteFile("H.@#@", "\x09");
         },
         {}, "H.@#@", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        c.make();
        // Read before the run, because the backup must equal the file as it was, and an unrepaired
        // file must not have changed at all.
        const std::string old = ReadFile(c.pageFile);
        std::vector<std::string> args{"check", "--repair"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        EXPECT_EQ(result.out.find(c.pageFile + ": repaired") != std::string::npos, c.repaired) << result.out;
        const std::string backup = c.pageFile + ".bak";
        // A backup exists exactly when something was repaired; a sound database must not gain one
        // merely from being run with --repair.
        EXPECT_EQ(access(backup.c_str(), F_OK) == 0, c.repaired);
        if (c.repaired) {
            EXPECT_EQ(ReadFile(backup), old);
            // Replaces one byte at 0 by one blank. That cell, Mon at 9, was marked before the
            // damage, so the repaired page is not equal to the sound one.
            EXPECT_EQ(ReadFile(c.pageFile), Page().replace(0, 1, 1, static_cast<char>(EmptyCell)));
        } else {
            EXPECT_EQ(ReadFile(c.pageFile), old);
        }
    }
}

}  // namespace
}  // namespace vrt
