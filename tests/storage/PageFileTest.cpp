/*
 * Exercises page files on real files in a temporary directory: opening, reading and writing
 * numbered records, inserting and deleting them, locks, and refused names. A test opens a file
 * with a row and column count, which fix the record length, changes it through the open PageFile,
 * and then checks both what ReadRecord gives back and the raw bytes on disk. Expected bytes are
 * built with EncodeRecord, so a record in the wrong place or a changed neighbour shows up. Error
 * cases also check that the file's length or the directory is left as it was.
 */
#include "storage/PageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/FaultInjection.h"
#include "TempDirectory.h"
#include "common/FileErrors.h"

namespace vrt {
namespace {

using namespace std::string_literals;

// An open page file of 3 rows and 10 columns (85 bytes a record) in a fresh
// directory, closed at the end.
class PageFileTest : public TempDirectoryTest {
protected:
    // Runs also after tests that closed the file themselves or never got one open, so
    // ClosePageFile has to accept a PageFile that is not open. The close comes before the base
    // class's teardown.
    void TearDown() override {
        ClosePageFile(file);
        TempDirectoryTest::TearDown();
    }

    PageFile file;
};

// Row 1 is filled with mark, so pages made with different marks can be told apart; row 2
// alternates marked and blank cells, and row 3 is blank. The texts are padded to their full
// widths, as a record read back holds them.
PageRecord SamplePage(char mark) {
    PageRecord page = ZeroPage(3, 10);
    page.rowCells = {std::string(10, mark), "\x02 \x02 \x02 \x02 \x02 ", std::string(10, ' ')};
    page.name = FitField("Ann Lee", NameWidth);
    page.department = FitField("Sales, \"North\"", DepartmentWidth);
    return page;
}

// Compares field by field, so a failure shows which part of the page differs.
void ExpectSamePage(const PageRecord& actual, const PageRecord& expected) {
    EXPECT_EQ(actual.rowCells, expected.rowCells);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.department, expected.department);
}

// An empty file still counts as one page, although no record is there: ReadRecord returns false
// and fills the page with zeros.
TEST_F(PageFileTest, AMissingFileIsCreatedEmptyAndReadsAsOneZeroPage) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_TRUE(IsOpen(file));
    EXPECT_EQ(file.recordLength, 85);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"FARM.@#@"});
    EXPECT_EQ(FileLength(file), 0);
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 1);
    // Filled beforehand, so that anything ReadRecord failed to overwrite would show in the
    // comparison.
    PageRecord page = SamplePage('x');
    EXPECT_FALSE(ReadRecord(file, 1, page));
    ExpectSamePage(page, ZeroPage(3, 10));
}

TEST_F(PageFileTest, WritingBeyondTheEndLengthensTheFileWithZeroRecords) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    // Record 3 starts at 2 * 85 = 170 and ends at 255; the 170 bytes before it were never written
    // and must read as zeros.
    ASSERT_TRUE(WriteRecord(file, 3, SamplePage('\x02')));
    EXPECT_EQ(FileLength(file), 3 * 85);
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 3);
    EXPECT_EQ(ReadBytes("FARM.@#@"), std::string(2 * 85, '\0') + EncodeRecord(SamplePage('\x02')));

    PageRecord page;
    EXPECT_TRUE(ReadRecord(file, 3, page));
    ExpectSamePage(page, SamplePage('\x02'));
    // True although nobody wrote record 2: the result tells whether the whole record lies within
    // the file, not whether it holds data. Record 4 lies past the end and gives false with the
    // same zeros.
    EXPECT_TRUE(ReadRecord(file, 2, page));
    ExpectSamePage(page, ZeroPage(3, 10));
    EXPECT_FALSE(ReadRecord(file, 4, page));
    ExpectSamePage(page, ZeroPage(3, 10));
}

TEST_F(PageFileTest, RewritingARecordChangesOnlyThatRecord) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    // The marks are '1', '2' and '3', so each record has its own bytes and a write at a wrong
    // offset would be seen in a neighbour.
    for (long long n = 1; n <= 3; ++n) ASSERT_TRUE(WriteRecord(file, n, SamplePage(static_cast<char>('0' + n))));
    ASSERT_TRUE(WriteRecord(file, 2, SamplePage('\x02')));
    EXPECT_EQ(ReadBytes("FARM.@#@"),
              EncodeRecord(SamplePage('1')) + EncodeRecord(SamplePage('\x02')) + EncodeRecord(SamplePage('3')));
}

TEST_F(PageFileTest, APartRecordAtTheEndReadsWithZerosAndIsNotWhole) {
    // 85 + 15 bytes: the 15 are less than half a record, so the page count stays 1, yet reading
    // record 2 still delivers them. Ten fill the first row and five begin the second.
    WriteBytes("FARM.@#@", std::string(85, 'a') + "bcdefghijklmnop");
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 1);
    PageRecord page;
    EXPECT_TRUE(ReadRecord(file, 1, page));
    EXPECT_FALSE(ReadRecord(file, 2, page));
    // The s suffix keeps the zero bytes inside the literal; as a plain C string it would end at
    // the first of them.
    EXPECT_EQ(page.rowCells, (std::vector<std::string>{"bcdefghijk", "lmnop\0\0\0\0\0"s, std::string(10, '\0')}));
    EXPECT_EQ(page.name, std::string(NameWidth, '\0'));
}

// The name on disk keeps its own case, and the later write must go to that file rather than make a
// second one in capitals.
TEST_F(PageFileTest, OpensAnExistingFileWhateverTheCaseOfItsName) {
    WriteBytes("farm.@#@", EncodeRecord(SamplePage('\x02')));
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    PageRecord page;
    EXPECT_TRUE(ReadRecord(file, 1, page));
    ExpectSamePage(page, SamplePage('\x02'));
    ASSERT_TRUE(WriteRecord(file, 2, SamplePage('x')));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"farm.@#@"});
    EXPECT_EQ(ReadBytes("farm.@#@").size(), 2u * 85);
}

TEST_F(PageFileTest, RecordNumbersGoBeyondSixteenBits) {
    ASSERT_TRUE(OpenPageFile(file, "ONE.@#@", 1, 1));
    // Name and department are not padded to their widths here, so the encoded bytes are compared
    // below instead of the fields.
    PageRecord page{{"\x02"}, "Far", "Away"};
    ASSERT_TRUE(WriteRecord(file, 70000, page));
    EXPECT_EQ(FileLength(file), 70000LL * 56);
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 70000);
    PageRecord read;
    EXPECT_TRUE(ReadRecord(file, 70000, read));
    EXPECT_EQ(EncodeRecord(read), EncodeRecord(page));
}

// Records count from 1, so 0 and -1 are invalid arguments. 1LL << 62 is a positive number, but
// multiplied by 85 it no longer fits 64 bits, so it must be refused before an offset is computed
// from it.
TEST_F(PageFileTest, RecordsOutsideTheFileCannotBeWritten) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_EQ(WriteRecord(file, 0, SamplePage('x')).error, EINVAL);
    EXPECT_EQ(WriteRecord(file, -1, SamplePage('x')).error, EINVAL);
    EXPECT_EQ(WriteRecord(file, 1LL << 62, SamplePage('x')).error, EFBIG);
    PageRecord page;
    EXPECT_FALSE(ReadRecord(file, 0, page));
    EXPECT_FALSE(ReadRecord(file, 1LL << 62, page));
    EXPECT_EQ(FileLength(file), 0);
}

// A 3 x 9 page would encode to 82 bytes instead of 85, and its name would start three bytes early,
// so the shape is checked before anything is written.
TEST_F(PageFileTest, APageOfAnotherShapeIsNotWritten) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_EQ(WriteRecord(file, 1, ZeroPage(3, 9)).error, EINVAL);
    EXPECT_EQ(WriteRecord(file, 1, ZeroPage(2, 10)).error, EINVAL);
    EXPECT_EQ(FileLength(file), 0);
}

TEST_F(PageFileTest, AFullDiskIsReported) {
    ASSERT_TRUE(OpenPageFile(file, "FULL.@#@", 3, 10));
    // Set up after the open, so the first write it meets is the record's own.
    const InjectedFault fault(FileCall::Pwrite, 1, ENOSPC);
    EXPECT_EQ(WriteRecord(file, 1, SamplePage('x')).error, ENOSPC);
    EXPECT_EQ(FileLength(file), 0);
}

TEST_F(PageFileTest, ANameThatIsNotAFileHereIsNotOpened) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    struct Case {
        std::string name;
        int error;
    };
    // A name containing a slash is refused as such, even where the directory exists.
    for (const Case& c : {Case{"sub", NotRegularFile}, Case{"sub/FARM.@#@", EINVAL}, Case{"../FARM.@#@", EINVAL}}) {
        EXPECT_EQ(OpenPageFile(file, c.name, 3, 10).error, c.error) << c.name;
        EXPECT_FALSE(IsOpen(file)) << c.name;
        // The name is kept after a failed open, while writes fail and the length reads as 0.
        EXPECT_EQ(file.fileName, c.name);
        EXPECT_FALSE(WriteRecord(file, 1, SamplePage('x'))) << c.name;
        EXPECT_EQ(FileLength(file), 0) << c.name;
    }
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

// Opening reports EACCES and still leaves the file open for reading, so a caller must look at
// IsOpen, not only at the result, to know whether pages can be shown.
TEST_F(PageFileTest, AReadOnlyFileShowsItsPagesAndRefusesWrites) {
    // As root the checks run in a child process that gives up root's power over permissions.
    const std::string skipped = RunWithFilePermissions([&] {
        WriteBytes("FARM.@#@", EncodeRecord(SamplePage('\x02')));
        ASSERT_EQ(chmod("FARM.@#@", 0444), 0);
        EXPECT_EQ(OpenPageFile(file, "FARM.@#@", 3, 10).error, EACCES);
        EXPECT_TRUE(IsOpen(file));
        PageRecord page;
        EXPECT_TRUE(ReadRecord(file, 1, page));
        ExpectSamePage(page, SamplePage('\x02'));
        EXPECT_EQ(WriteRecord(file, 1, SamplePage('x')).error, EACCES);
        EXPECT_EQ(ReadBytes("FARM.@#@"), EncodeRecord(SamplePage('\x02')));
    });
    // A non-empty text is the reason the checks could not be run.
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// Record-sized pieces of bytes, zeros where they end first, as the editor
// reads the pages.
std::string Records(const std::string& bytes, long long first, long long count, long long length) {
    // substr throws when the start is past the end of the string, so the start is held to its
    // size; the resize then supplies the missing zeros.
    std::string records = bytes.substr(std::min(bytes.size(), static_cast<std::size_t>((first - 1) * length)),
                                       static_cast<std::size_t>(count * length));
    records.resize(static_cast<std::size_t>(count * length), '\0');
    return records;
}

TEST_F(PageFileTest, InsertAndDeleteMakeTheWholeNewFileInOnePiece) {
    // 17 x 100 records, 3000 of them and a part record: several megabytes,
    // so the copy runs in many chunks.
    const long long length = RecordLength(17, 100);
    std::string bytes(static_cast<std::size_t>(3000 * length + 100), '\0');
    // A fixed seed gives the same bytes on each run, and unsigned arithmetic wraps without harm.
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    unsigned state = 12345;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    PageRecord blank = ZeroPage(17, 100);
    for (std::string& cells : blank.rowCells) cells.assign(cells.size(), ' ');
    blank.name = FitField("New", NameWidth);
    blank.department = FitField("", DepartmentWidth);
    const std::string inserted = EncodeRecord(blank);
    // The file has 3000 pages and 100 bytes that are too few to count as one. An insert writes
    // whole records only, so those bytes are dropped; a delete of an earlier page carries them
    // along at the new end.
    const struct {
        bool insert;
        long long n;
        std::string expected;
    } cases[] = {
        {true, 1, inserted + Records(bytes, 1, 3000, length)},
        {true, 1500, Records(bytes, 1, 1499, length) + inserted + Records(bytes, 1500, 1501, length)},
        {true, 3000, Records(bytes, 1, 2999, length) + inserted + Records(bytes, 3000, 1, length)},
        {true, 3001, Records(bytes, 1, 3000, length) + inserted},  // after the last page
        {false, 1, bytes.substr(static_cast<std::size_t>(length))},
        {false, 1500, bytes.substr(0, static_cast<std::size_t>(1499 * length)) +
                          bytes.substr(static_cast<std::size_t>(1500 * length))},
        {false, 3000, bytes.substr(0, static_cast<std::size_t>(2999 * length)) + bytes.substr(bytes.size() - 100)},
        {false, 3001, bytes.substr(0, static_cast<std::size_t>(3000 * length))},  // the part record goes
        {false, 3002, bytes},  // nothing of it in the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.insert ? "insert at " : "delete ") + std::to_string(c.n));
        WriteBytes("BIG.@#@", bytes);
        // An unusual mode, so that a new file made with default permissions would be noticed.
        ASSERT_EQ(chmod("BIG.@#@", 0640), 0);
        ASSERT_TRUE(OpenPageFile(file, "BIG.@#@", 17, 100));
        ASSERT_TRUE(c.insert ? InsertRecord(file, c.n, blank) : DeleteRecord(file, c.n));
        EXPECT_EQ(FileLength(file), static_cast<long long>(c.expected.size())) << "the open file is the new one";
        ClosePageFile(file);
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
        EXPECT_TRUE(ReadBytes("BIG.@#@") == c.expected);
        struct stat status {};
        ASSERT_EQ(stat("BIG.@#@", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u) << "the permissions stay";
        EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"BIG.@#@"}) << "no temporary file stays";
    }
}

// Inserting before page 1 of an empty file gives 170 bytes: the new record, then the page that was
// counted but never stored. Two deletes bring the length back to 0, which again counts as one
// page, so 2 is the last number an insert may take.
TEST_F(PageFileTest, InsertCountsAPageNeverWrittenAndDeleteShortensToNothing) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    ASSERT_TRUE(InsertRecord(file, 1, SamplePage('x')));
    EXPECT_EQ(ReadBytes("FARM.@#@"), EncodeRecord(SamplePage('x')) + std::string(85, '\0'))
        << "the empty file's one page stays, behind the new one";
    ASSERT_TRUE(DeleteRecord(file, 1));
    ASSERT_TRUE(DeleteRecord(file, 1));
    EXPECT_EQ(FileLength(file), 0);
    EXPECT_EQ(PageCount(FileLength(file), 85), 1);
    EXPECT_EQ(InsertRecord(file, 3, SamplePage('x')).error, EINVAL) << "no page 2 to insert before";
}

// An insert before the last page puts a new file at the name, and a lock belongs to the file it
// was taken on. Without a lock on the new file, another program could take it while the editor
// still works there.
TEST_F(PageFileTest, TheLockGoesWithTheNewFile) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    file.lockHolder = LockHolder::Editor;
    ASSERT_EQ(TryLock(file.fd, LockHolder::Editor), LockState::Taken);
    ASSERT_TRUE(InsertRecord(file, 1, SamplePage('x')));
    // A second open by name reaches the new file through a descriptor of its own, so the lock
    // counts as held elsewhere even within one process.
    const int other = open("FARM.@#@", O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(TryLock(other, LockHolder::DataImport), LockState::HeldElsewhere);
    EXPECT_EQ(HeldBy(other), LockHolder::Editor);
    close(other);
}

TEST_F(PageFileTest, LinksAndSpecialFilesAreNotOpened) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteBytes("sub/OUT.@#@", "outside");
    ASSERT_EQ(symlink("sub/OUT.@#@", "LINK.@#@"), 0);
    ASSERT_EQ(symlink("sub/NONE.@#@", "DANGLING.@#@"), 0);
    ASSERT_EQ(mkfifo("PIPE.@#@", 0644), 0);
    const struct {
        const char* name;
        int error;
    } cases[] = {{"LINK.@#@", ELOOP}, {"DANGLING.@#@", ELOOP}, {"PIPE.@#@", NotRegularFile}, {"sub", NotRegularFile}};
    for (const auto& c : cases) {
        // Edit access matters most for the dangling link, since it creates missing files and could
        // make one through the link. The pipe must be refused without waiting, as a plain open for
        // reading blocks until a writer comes.
        for (PageAccess access : {PageAccess::Edit, PageAccess::View}) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(OpenPageFile(file, c.name, 3, 10, access).error, c.error);
            EXPECT_FALSE(IsOpen(file));
        }
    }
    EXPECT_EQ(ReadBytes("sub/OUT.@#@"), "outside");
    EXPECT_FALSE(std::filesystem::exists("sub/NONE.@#@")) << "a dangling link's target is not made";
}

TEST_F(PageFileTest, TheViewerCreatesNothingAndNoticesAReplacedFile) {
    // For the viewer a missing file is no error: the open succeeds with nothing open, and
    // PageFileReplaced stays false until a file appears at the name.
    EXPECT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10, PageAccess::View));
    EXPECT_FALSE(IsOpen(file));
    EXPECT_TRUE(DirectoryNames().empty());
    EXPECT_FALSE(PageFileReplaced(file));
    WriteBytes("FARM.@#@", EncodeRecord(SamplePage('x')));
    EXPECT_TRUE(PageFileReplaced(file)) << "made where there was none";
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10, PageAccess::View));
    EXPECT_FALSE(PageFileReplaced(file));
    WriteBytes("NEW", "new");
    // The open descriptor still refers to the old file after the rename, so the change can only be
    // noticed by looking at the name again.
    ASSERT_EQ(rename("NEW", "FARM.@#@"), 0);
    EXPECT_TRUE(PageFileReplaced(file)) << "renamed over";
}

TEST_F(PageFileTest, ReopeningClosesTheFileOpenBefore) {
    ASSERT_TRUE(OpenPageFile(file, "A.@#@", 3, 10));
    // The system hands out the lowest free descriptor number, so the same number comes back only
    // if the old file is closed before the next is opened.
    int first = file.fd;
    // A descriptor left open would make each new one take a higher number.
    for (const char* name : {"B.@#@", "A.@#@", "B.@#@"}) {
        ASSERT_TRUE(OpenPageFile(file, name, 1, 1));
        EXPECT_EQ(file.fd, first) << name;
    }
    EXPECT_EQ(file.recordLength, 56);
    ClosePageFile(file);
    EXPECT_FALSE(IsOpen(file));
    // Asks the system itself: fcntl fails on a number that is no longer an open descriptor.
    EXPECT_EQ(fcntl(first, F_GETFD), -1);
}

}  // namespace
}  // namespace vrt
