#include "storage/PageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "TempDirectory.h"

namespace vrt {
namespace {

using namespace std::string_literals;

// An open page file of 3 rows and 10 columns (85 bytes a record) in a fresh
// directory, closed at the end.
class PageFileTest : public TempDirectoryTest {
protected:
    void TearDown() override {
        ClosePageFile(file);
        TempDirectoryTest::TearDown();
    }

    PageFile file;
};

PageRecord SamplePage(char mark) {
    PageRecord page = ZeroPage(3, 10);
    page.rowCells = {std::string(10, mark), "\x02 \x02 \x02 \x02 \x02 ", std::string(10, ' ')};
    page.name = FitField("Ann Lee", NameWidth);
    page.department = FitField("Sales, \"North\"", DepartmentWidth);
    return page;
}

void ExpectSamePage(const PageRecord& actual, const PageRecord& expected) {
    EXPECT_EQ(actual.rowCells, expected.rowCells);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.department, expected.department);
}

TEST_F(PageFileTest, AMissingFileIsCreatedEmptyAndReadsAsOneZeroPage) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_TRUE(IsOpen(file));
    EXPECT_EQ(file.recordLength, 85);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"FARM.@#@"});
    EXPECT_EQ(FileLength(file), 0);
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 1);
    PageRecord page = SamplePage('x');
    EXPECT_FALSE(ReadRecord(file, 1, page));
    ExpectSamePage(page, ZeroPage(3, 10));
}

TEST_F(PageFileTest, WritingBeyondTheEndLengthensTheFileWithZeroRecords) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    ASSERT_TRUE(WriteRecord(file, 3, SamplePage('\x02')));
    EXPECT_EQ(FileLength(file), 3 * 85);
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 3);
    EXPECT_EQ(ReadBytes("FARM.@#@"), std::string(2 * 85, '\0') + EncodeRecord(SamplePage('\x02')));

    PageRecord page;
    EXPECT_TRUE(ReadRecord(file, 3, page));
    ExpectSamePage(page, SamplePage('\x02'));
    EXPECT_TRUE(ReadRecord(file, 2, page));
    ExpectSamePage(page, ZeroPage(3, 10));
    EXPECT_FALSE(ReadRecord(file, 4, page));
    ExpectSamePage(page, ZeroPage(3, 10));
}

TEST_F(PageFileTest, RewritingARecordChangesOnlyThatRecord) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    for (long long n = 1; n <= 3; ++n) ASSERT_TRUE(WriteRecord(file, n, SamplePage(static_cast<char>('0' + n))));
    ASSERT_TRUE(WriteRecord(file, 2, SamplePage('\x02')));
    EXPECT_EQ(ReadBytes("FARM.@#@"),
              EncodeRecord(SamplePage('1')) + EncodeRecord(SamplePage('\x02')) + EncodeRecord(SamplePage('3')));
}

TEST_F(PageFileTest, APartRecordAtTheEndReadsWithZerosAndIsNotWhole) {
    WriteBytes("FARM.@#@", std::string(85, 'a') + "bcdefghijklmnop");
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 1);
    PageRecord page;
    EXPECT_TRUE(ReadRecord(file, 1, page));
    EXPECT_FALSE(ReadRecord(file, 2, page));
    EXPECT_EQ(page.rowCells, (std::vector<std::string>{"bcdefghijk", "lmnop\0\0\0\0\0"s, std::string(10, '\0')}));
    EXPECT_EQ(page.name, std::string(NameWidth, '\0'));
}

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
    PageRecord page{{"\x02"}, "Far", "Away"};
    ASSERT_TRUE(WriteRecord(file, 70000, page));
    EXPECT_EQ(FileLength(file), 70000LL * 56);
    EXPECT_EQ(PageCount(FileLength(file), file.recordLength), 70000);
    PageRecord read;
    EXPECT_TRUE(ReadRecord(file, 70000, read));
    EXPECT_EQ(EncodeRecord(read), EncodeRecord(page));
}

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

TEST_F(PageFileTest, APageOfAnotherShapeIsNotWritten) {
    ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 3, 10));
    EXPECT_EQ(WriteRecord(file, 1, ZeroPage(3, 9)).error, EINVAL);
    EXPECT_EQ(WriteRecord(file, 1, ZeroPage(2, 10)).error, EINVAL);
    EXPECT_EQ(FileLength(file), 0);
}

TEST_F(PageFileTest, AFullDiskIsReported) {
    ASSERT_EQ(symlink("/dev/full", "FULL.@#@"), 0);
    ASSERT_TRUE(OpenPageFile(file, "FULL.@#@", 3, 10));
    EXPECT_EQ(WriteRecord(file, 1, SamplePage('x')).error, ENOSPC);
}

TEST_F(PageFileTest, ANameThatIsNotAFileHereIsNotOpened) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    struct Case {
        std::string name;
        int error;
    };
    for (const Case& c : {Case{"sub", EISDIR}, Case{"sub/FARM.@#@", EINVAL}, Case{"../FARM.@#@", EINVAL}}) {
        EXPECT_EQ(OpenPageFile(file, c.name, 3, 10).error, c.error) << c.name;
        EXPECT_FALSE(IsOpen(file)) << c.name;
        EXPECT_EQ(file.fileName, c.name);
        EXPECT_FALSE(WriteRecord(file, 1, SamplePage('x'))) << c.name;
        EXPECT_EQ(FileLength(file), 0) << c.name;
    }
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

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
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(PageFileTest, CopyingRecordsAcrossManyChunksMatchesCopyingThemOneByOne) {
    // 17 x 100 records, 3000 of them: several megabytes, so the copy runs in
    // chunks whose source and target overlap.
    const long long length = RecordLength(17, 100);
    std::string bytes(static_cast<std::size_t>(3000 * length + 100), '\0');
    unsigned state = 12345;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    const struct {
        long long from, to, count;
    } cases[] = {{1, 2, 3000}, {2, 1, 3000}, {10, 1500, 1000}, {1500, 10, 1000}, {2999, 3000, 2}};
    for (const auto& c : cases) {
        WriteBytes("BIG.@#@", bytes);
        ASSERT_TRUE(OpenPageFile(file, "BIG.@#@", 17, 100));
        ASSERT_TRUE(CopyRecords(file, c.from, c.to, c.count));
        ASSERT_TRUE(SyncPageFile(file));
        ClosePageFile(file);
        std::string expected = bytes;
        const std::size_t end = static_cast<std::size_t>((c.to - 1 + c.count) * length);
        if (expected.size() < end) expected.resize(end, '\0');
        std::string source = bytes;
        source.resize(std::max(source.size(), static_cast<std::size_t>((c.from - 1 + c.count) * length)), '\0');
        expected.replace(static_cast<std::size_t>((c.to - 1) * length), static_cast<std::size_t>(c.count * length),
                         source, static_cast<std::size_t>((c.from - 1) * length), static_cast<std::size_t>(c.count * length));
        EXPECT_TRUE(ReadBytes("BIG.@#@") == expected) << c.from << " to " << c.to << ", " << c.count << " records";
    }
}

TEST_F(PageFileTest, ReopeningClosesTheFileOpenBefore) {
    ASSERT_TRUE(OpenPageFile(file, "A.@#@", 3, 10));
    int first = file.fd;
    // A descriptor left open would make each new one take a higher number.
    for (const char* name : {"B.@#@", "A.@#@", "B.@#@"}) {
        ASSERT_TRUE(OpenPageFile(file, name, 1, 1));
        EXPECT_EQ(file.fd, first) << name;
    }
    EXPECT_EQ(file.recordLength, 56);
    ClosePageFile(file);
    EXPECT_FALSE(IsOpen(file));
    EXPECT_EQ(fcntl(first, F_GETFD), -1);
}

}  // namespace
}  // namespace vrt
