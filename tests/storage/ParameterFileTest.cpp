/*
 * Checks that a database layout survives the trip to the lines of its parameter file and back, and
 * that a file unfit for use is refused with a short reason. Encoding is compared byte for byte in
 * memory, while loading and writing run on real files in a temporary directory. Most load tests go
 * through Load, which writes the content and reads it into a layout that may still hold earlier
 * values. An empty reason means only that nothing was refused: a caller must also look at
 * pageFileName, which stays empty when there is no page file to use.
 */
#include "storage/ParameterFile.h"

#include <sys/stat.h>

#include <filesystem>

#include "TempDirectory.h"
#include "support/FaultInjection.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

using namespace std::string_literals;

// EXPECT rather than ASSERT lets one run report each field that differs. The ninth member, the
// last one set in the one-row layout below, is not compared.
void ExpectSameLayout(const DatabaseLayout& actual, const DatabaseLayout& expected) {
    EXPECT_EQ(actual.parameterFileName, expected.parameterFileName);
    EXPECT_EQ(actual.pageFileName, expected.pageFileName);
    EXPECT_EQ(actual.rowCount, expected.rowCount);
    EXPECT_EQ(actual.rowTitleWidth, expected.rowTitleWidth);
    EXPECT_EQ(actual.columnCount, expected.columnCount);
    EXPECT_EQ(actual.columnWidth, expected.columnWidth);
    EXPECT_EQ(actual.rowTitles, expected.rowTitles);
    EXPECT_EQ(actual.columnTitles, expected.columnTitles);
}

// Pins the line order and the format: numbers have a space on each side, titles stand bare, and
// every line, the last included, ends in CR LF.
TEST(EncodeParameterFile, WritesTheWorkedExampleByteForByte) {
    EXPECT_EQ(EncodeParameterFile(WorkedExampleLayout()),
              "NAME.@#@\r\n 2 \r\n 13 \r\n 3 \r\n 8 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n");
}

// Five fixed lines plus one for each title: 5 + 1 + 1 = 7 here, against 5 + 2 + 3 = 10 in the
// worked example.
TEST(EncodeParameterFile, WritesSevenLinesForOneRowAndOneColumn) {
    DatabaseLayout layout{"ONE.VRT", "ONE.@#@", 1, 7, 1, 5, {"Row"}, {"Col"}, {}};
    EXPECT_EQ(EncodeParameterFile(layout), "ONE.@#@\r\n 1 \r\n 7 \r\n 1 \r\n 5 \r\nRow\r\nCol\r\n");
}

using ParameterFileTest = TempDirectoryTest;

// Loads content as NAME.VRT into layout, which holds what an earlier load left.
std::string Load(const std::string& content, DatabaseLayout& layout) {
    WriteBytes("NAME.VRT", content);
    layout.parameterFileName = "NAME.VRT";
    return LoadParameterFile(layout);
}

TEST_F(ParameterFileTest, ReadsBackWhatWasWritten) {
    DatabaseLayout written = WorkedExampleLayout();
    // Commas and quotes must come back as they are, since a title is its whole line. The empty
    // last title is written as a bare line end and must still count as a title.
    written.rowTitles = {"Sales, North", "\"Quoted\" row"};
    written.columnTitles = {"a,b", "'c'", ""};
    ASSERT_TRUE(WriteParameterFile(written));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"NAME.VRT"});
    DatabaseLayout read;
    read.parameterFileName = "NAME.VRT";
    EXPECT_EQ(LoadParameterFile(read), "");
    ExpectSameLayout(read, written);
}

TEST_F(ParameterFileTest, ReadsLinesEndedByLineFeedAloneAndALastLineWithoutEnd) {
    DatabaseLayout layout;
    // Mixes the line ends in one file and also covers a tab and spaces around a number and a plus
    // sign before one. The final z has neither CR nor LF.
    EXPECT_EQ(Load("NAME.@#@\n2\n\t13  \n 3 \r\n+8\nA, \"one\"\nB\nx\ny\nz", layout), "");
    DatabaseLayout expected = WorkedExampleLayout();
    expected.rowTitles = {"A, \"one\"", "B"};
    ExpectSameLayout(layout, expected);
}

TEST_F(ParameterFileTest, KeepsTitleBytesOtherThanTheLineEnd) {
    DatabaseLayout layout;
    // The s suffix keeps the zero byte, where a plain literal would end the content. Only the CR
    // right before a LF belongs to the line end, so the one inside the title stays.
    EXPECT_EQ(Load("P.@#@\r\n 1 \r\n 9 \r\n 1 \r\n 9 \r\n\x82\tcr\rin\0x\r\n \r\n"s, layout), "");
    EXPECT_EQ(layout.rowTitles, std::vector<std::string>{"\x82\tcr\rin\0x"s});
    EXPECT_EQ(layout.columnTitles, std::vector<std::string>{" "});
}

TEST_F(ParameterFileTest, AMissingLineOrANumberThatIsNoneIsRefusedWhateverWasLoadedBefore) {
    // Sizes left from the database loaded before would read this one's pages
    // at the wrong places.
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {
        {"OTHER.@#@\r\n", "its row count (line 2) is missing"},
        {"OTHER.@#@\r\n 3 \r\n", "its row title width (line 3) is missing"},
        {"OTHER.@#@\r\n 2 \r\n 10 \r\n 2 \r\n", "its column width (line 5) is missing"},
        {"OTHER.@#@\r\n 2 \r\n 10 \r\n 2 \r\n 5 \r\nOnly\r\n", "its row title 2 (line 7) is missing"},
        {"OTHER.@#@\r\n 2 \r\n 10 \r\n 2 \r\n 5 \r\nA\r\nB\r\nx", "its column title 2 (line 9) is missing"},
        {"NAME.@#@\r\n 2 \r\n12abc\r\n 3 \r\n 8 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n", "its row title width (line 3) is not a number"},
        {"NAME.@#@\r\n 2 \r\n 13 \r\n 3 \r\n\r\nA\r\nB\r\nx\r\ny\r\nz\r\n", "its column width (line 5) is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        DatabaseLayout layout = WorkedExampleLayout();
        EXPECT_EQ(Load(c.content, layout), c.reason);
        EXPECT_EQ(layout.pageFileName, "");
        // The message has to fit a line of 80 characters. The prefix with an eight-letter name
        // takes 25, which leaves 55 for the reason.
        EXPECT_LE(("Cannot use ABCDEFGH.VRT: " + c.reason).size(), 80u);
    }
}

TEST_F(ParameterFileTest, AnEmptyFirstLineLeavesNoPageFileToUse) {
    DatabaseLayout layout;
    // A row count of 99 would be refused otherwise, so the numbers must not be looked at once the
    // first line is empty.
    EXPECT_EQ(Load("\r\n 99 \r\n", layout), "");
    EXPECT_EQ(layout.pageFileName, "");
    EXPECT_EQ(Load("", layout), "");
    EXPECT_EQ(layout.pageFileName, "");
}

TEST_F(ParameterFileTest, APageFileNameThatIsAnotherOfTheDatabasesFilesIsRefused) {
    // A valid remainder, loaded with a plain name at the end of the test, shows that the refusals
    // come from the name alone.
    const std::string rest = "\r\n 1 \r\n 5 \r\n 1 \r\n 5 \r\nr\r\nc\r\n";
    const struct {
        std::string pageFileName;
        std::string mentioned;
    } cases[] = {
        {"NAME.VRT", "itself"},       {"name.vrt", "itself"},   {"vRT.dbs", "pointer file"}, {"VRT.DBS", "pointer file"},
        {"OTHER.VRT", ".VRT"},        {"vrt.txt", "text export"}, {"A\x1b[2JB", "control"},   {"A\x7f", "control"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageFileName);
        DatabaseLayout layout;
        const std::string reason = Load(c.pageFileName + rest, layout);
        EXPECT_NE(reason.find(c.mentioned), std::string::npos) << reason;
        EXPECT_EQ(layout.pageFileName, "");
    }
    DatabaseLayout layout;
    EXPECT_EQ(Load("NAME.@#@" + rest, layout), "");
    EXPECT_EQ(Load("NAME.VRT.@#@" + rest, layout), "") << "a name holding .VRT elsewhere is plain";
}

TEST_F(ParameterFileTest, ALinkOrAPipeIsRefused) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteBytes("sub/OUT.VRT", EncodeParameterFile(WorkedExampleLayout()));
    // The link leads to a valid file, so it is the link itself that is refused and not what it
    // holds.
    ASSERT_EQ(symlink("sub/OUT.VRT", "NAME.VRT"), 0);
    // A plain open of a pipe for reading blocks until a writer comes, so a loader that did that
    // would hang here.
    ASSERT_EQ(mkfifo("PIPE.VRT", 0644), 0);
    DatabaseLayout layout = WorkedExampleLayout();
    EXPECT_EQ(LoadParameterFile(layout), "it is a symbolic link");
    EXPECT_EQ(layout.pageFileName, "");
    layout.parameterFileName = "PIPE.VRT";
    EXPECT_EQ(LoadParameterFile(layout), "it is not a regular file") << "and the read did not wait for a writer";
}

TEST_F(ParameterFileTest, RefusesLayoutsThatCannotBeShown) {
    struct Case {
        std::string numbers;  // rowCount, rowTitleWidth, columnCount, columnWidth
        std::string pageFileName;
        std::string mentioned;  // a figure the reason names
    };
    // The counts lie just outside the limits accepted in the next test: 18 rows against 17, 101
    // columns against 100. The widths are judged by their sum, 40 + 41 = 81 being too wide, and
    // two widths of 2147483647 would overflow an int if added as such.
    const Case cases[] = {
        {" 18 \r\n 13 \r\n 3 \r\n 8 \r\n", "NAME.@#@", "18"},
        {" 0 \r\n 13 \r\n 3 \r\n 8 \r\n", "NAME.@#@", "0"},
        {" -1 \r\n 13 \r\n 3 \r\n 8 \r\n", "NAME.@#@", "-1"},
        {" 2 \r\n 13 \r\n 101 \r\n 8 \r\n", "NAME.@#@", "101"},
        {" 2 \r\n 13 \r\n 0 \r\n 8 \r\n", "NAME.@#@", "0"},
        {" 2 \r\n 0 \r\n 3 \r\n 8 \r\n", "NAME.@#@", "0"},
        {" 2 \r\n 13 \r\n 3 \r\n -4 \r\n", "NAME.@#@", "-4"},
        {" 2 \r\n 40 \r\n 3 \r\n 41 \r\n", "NAME.@#@", "wider"},
        {" 2 \r\n 2147483647 \r\n 3 \r\n 2147483647 \r\n", "NAME.@#@", "wider"},
        {" 2 \r\n 13 \r\n -2147483648 \r\n 8 \r\n", "NAME.@#@", "-2147483648"},
        {" 2 \r\n -2147483648 \r\n 3 \r\n 8 \r\n", "NAME.@#@", "-2147483648"},
        {" 2 \r\n 13 \r\n 3 \r\n 8 \r\n", "../x", "page file"},
        {" 2 \r\n 13 \r\n 3 \r\n 8 \r\n", "sub/NAME.@#@", "page file"},
        {" 2 \r\n 13 \r\n 3 \r\n 8 \r\n", "..", "page file"},
        {" 2 \r\n 13 \r\n 3 \r\n 8 \r\n", "A\0B"s, "page file"},
    };
    for (const Case& c : cases) {
        DatabaseLayout layout;
        std::string reason = Load(c.pageFileName + "\r\n" + c.numbers + "A\r\nB\r\nx\r\ny\r\nz\r\n", layout);
        SCOPED_TRACE(c.pageFileName + "\r\n" + c.numbers);
        EXPECT_NE(reason.find(c.mentioned), std::string::npos) << reason;
        EXPECT_LE(("Cannot use ABCDEFGH.VRT: " + reason).size(), 80u) << reason;
        EXPECT_EQ(layout.pageFileName, "");
        // A refusal clears the page file name but keeps the name of the parameter file that was
        // asked for.
        EXPECT_EQ(layout.parameterFileName, "NAME.VRT");
    }
}

TEST_F(ParameterFileTest, AcceptsTheLimitsOfEveryNumber) {
    // Row title width and column width may fill 80 together, as 40 + 40 and 1 + 79 do.
    const std::string cases[] = {
        " 17 \r\n 4 \r\n 1 \r\n 1 \r\n",
        " 1 \r\n 40 \r\n 100 \r\n 40 \r\n",
        " 1 \r\n 1 \r\n 1 \r\n 79 \r\n",
    };
    for (const std::string& numbers : cases) {
        DatabaseLayout layout;
        // The 200 line feeds serve as empty titles, more than the 1 + 100 that the largest case
        // needs.
        EXPECT_EQ(Load("NAME.@#@\r\n" + numbers + std::string(200, '\n'), layout), "") << numbers;
        EXPECT_EQ(layout.pageFileName, "NAME.@#@") << numbers;
    }
}

TEST_F(ParameterFileTest, NoFileNamesNoPageFileWhateverWasLoadedBefore) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteBytes("sub/NAME.VRT", "SUB.@#@\r\n 1 \r\n 5 \r\n 1 \r\n 5 \r\n");
    // The last name has a directory in it, so it counts as no file although sub/NAME.VRT exists.
    for (const std::string& parameterFileName : {"MISSING.VRT"s, ""s, "sub/NAME.VRT"s}) {
        SCOPED_TRACE(parameterFileName);
        DatabaseLayout layout = WorkedExampleLayout();
        layout.parameterFileName = parameterFileName;
        EXPECT_EQ(LoadParameterFile(layout), "");
        EXPECT_EQ(layout.pageFileName, "") << "the page file of the database before is not used";
        // The counts of the earlier layout still size the lists, but the titles in them are blank.
        EXPECT_EQ(layout.rowTitles, std::vector<std::string>(2));
        EXPECT_EQ(layout.columnTitles, std::vector<std::string>(3));
    }
}

TEST_F(ParameterFileTest, AFileThatCannotBeReadIsRefusedWithTheReason) {
    WriteBytes("NAME.VRT", EncodeParameterFile(WorkedExampleLayout()));
    // Set up after WriteBytes, so that the failing open is the load's and not the one that
    // prepares the file.
    const InjectedFault fault(FileCall::Open, 1, EIO);
    DatabaseLayout layout = WorkedExampleLayout();
    EXPECT_EQ(LoadParameterFile(layout), "it cannot be read: Input/output error");
    EXPECT_EQ(layout.pageFileName, "");
}

TEST_F(ParameterFileTest, GarbageCountsCannotMakeHugeTitleLists) {
    DatabaseLayout layout;
    layout.parameterFileName = "MISSING.VRT";
    // With no file to replace them, these counts reach the sizing of the lists as they are: 30000
    // must be cut to MaxRows and -5 raised to 0.
    layout.rowCount = 30000;
    layout.columnCount = -5;
    EXPECT_EQ(LoadParameterFile(layout), "");
    EXPECT_EQ(layout.rowTitles.size(), static_cast<std::size_t>(MaxRows));
    EXPECT_EQ(layout.columnTitles.size(), 0u);

    // Here the counts come from the file. The load is refused, yet the lists are still sized, so
    // they must be cut to the limits even then.
    EXPECT_NE(Load("NAME.@#@\r\n 32000 \r\n 13 \r\n 2000000000 \r\n 8 \r\n" + std::string(200, '\n'), layout), "");
    EXPECT_EQ(layout.rowTitles.size(), static_cast<std::size_t>(MaxRows));
    EXPECT_EQ(layout.columnTitles.size(), static_cast<std::size_t>(MaxColumns));
}

TEST_F(ParameterFileTest, FindsTheFileWhateverTheCaseOfItsName) {
    WriteBytes("name.vrt", EncodeParameterFile(WorkedExampleLayout()));
    DatabaseLayout layout;
    layout.parameterFileName = "NAME.VRT";
    EXPECT_EQ(LoadParameterFile(layout), "");
    // The layout keeps the spelling it was given, NAME.VRT, and does not take over the one on
    // disk.
    ExpectSameLayout(layout, WorkedExampleLayout());
}

TEST_F(ParameterFileTest, WritingReplacesTheExistingSpellingWithNothingLeftOver) {
    // Longer than the new content, so a write over the old bytes without truncation would leave a
    // tail of x.
    WriteBytes("name.vrt", std::string(1000, 'x'));
    ASSERT_TRUE(WriteParameterFile(WorkedExampleLayout()));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"name.vrt"});
    EXPECT_EQ(ReadBytes("name.vrt"), EncodeParameterFile(WorkedExampleLayout()));
}

TEST_F(ParameterFileTest, AWriteThatFailsReportsTheErrorAndLeavesNoTemporaryFile) {
    ASSERT_EQ(mkdir("NAME.VRT", 0755), 0);
    ASSERT_EQ(mkdir("sub", 0755), 0);
    DatabaseLayout layout = WorkedExampleLayout();
    // A directory already holds the name, so the file cannot take its place. The name with a
    // directory in it below gives EINVAL instead, although sub exists.
    EXPECT_EQ(WriteParameterFile(layout).error, EISDIR);
    layout.parameterFileName = "sub/NAME.VRT";
    EXPECT_EQ(WriteParameterFile(layout).error, EINVAL);
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"NAME.VRT", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

TEST_F(ParameterFileTest, AWriteIntoAReadOnlyDirectoryKeepsTheOldFile) {
    // As root the checks run in a child process that gives up root's power over permissions.
    const std::string skipped = RunWithFilePermissions([&] {
        WriteBytes("NAME.VRT", "old");
        // Without write permission on the directory no new file can be made in it, even though
        // NAME.VRT itself could still be written.
        ASSERT_EQ(chmod(".", 0555), 0);
        FileResult result = WriteParameterFile(WorkedExampleLayout());
        // Restored before the checks, so that the directory can be emptied again whatever they
        // find.
        chmod(".", 0755);
        EXPECT_EQ(result.error, EACCES);
        EXPECT_EQ(ReadBytes("NAME.VRT"), "old");
    });
    // The text is empty when the checks have run, and otherwise tells why they could not.
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace vrt
