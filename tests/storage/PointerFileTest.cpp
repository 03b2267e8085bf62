/*
 * Checks the small file whose first line names the parameter file to use. The tests put various
 * contents, spellings and kinds of file in a temporary directory, then read, create or replace the
 * pointer file and look at what the directory holds afterwards. Reading gives no value when there
 * is no usable name, and PointerFileRefusal tells separately whether the kind of file is the
 * cause.
 */
#include "storage/PointerFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDirectory.h"
#include "common/FileErrors.h"
#include "storage/FileNames.h"

namespace vrt {
namespace {

using namespace std::string_literals;

using PointerFileTest = TempDirectoryTest;

TEST_F(PointerFileTest, ReadsTheFirstLineWhenItNamesAPlainFile) {
    struct Case {
        std::optional<std::string> content;  // none: no pointer file
        // No value and an empty name are different results: a file without any line gives no
        // value, while a file whose first line is empty gives "".
        std::optional<std::string> name;
    };
    // A name may be at most 255 bytes long: 251 + 4 for .VRT is accepted, 252 + 4 = 256 is not,
    // with or without a line end. Names with a directory part, the dot names and names holding a
    // zero byte give no value.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"\r\n", ""},
        {"\n", ""},
        {"A.VRT\r\n", "A.VRT"},
        {"A.VRT\n", "A.VRT"},
        {"A.VRT", "A.VRT"},
        {"A.VRT\r\nB.VRT\r\n", "A.VRT"},
        {"A, \"B\".VRT\r\n", "A, \"B\".VRT"},
        {"../x\r\n", std::nullopt},
        {"sub/A.VRT\r\n", std::nullopt},
        {"..\r\n", std::nullopt},
        {".\r\n", std::nullopt},
        {"A\0.VRT\r\n"s, std::nullopt},
        {std::string(5000, 'A') + "\r\n", std::nullopt},
        {std::string(251, 'A') + ".VRT\r\n", std::string(251, 'A') + ".VRT"},
        {std::string(252, 'A') + ".VRT\r\n", std::nullopt},
        {std::string(252, 'A') + ".VRT", std::nullopt},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so that the case without content really finds none.
        // A failure is ignored because there may be nothing to remove.
        unlink(PointerFileName);
        if (c.content) WriteBytes(PointerFileName, *c.content);
        EXPECT_EQ(ReadPointerFile(), c.name) << (c.content ? '"' + *c.content + '"' : "no file");
    }
}

TEST_F(PointerFileTest, EitherSpellingOnDiskIsThePointerFile) {
    for (const char* spelling : {"vRT.dbs", "VRT.dbs", "vrt.dbs", "VRT.DBS"}) {
        WriteBytes(spelling, "FARM.VRT\r\n");
        EXPECT_EQ(ReadPointerFile(), "FARM.VRT") << spelling;
        // Any spelling counts as existing, so nothing is created beside it and its content stays.
        EXPECT_TRUE(CreatePointerFileIfMissing()) << spelling;
        EXPECT_EQ(DirectoryNames(), std::vector<std::string>{spelling});
        EXPECT_EQ(ReadBytes(spelling), "FARM.VRT\r\n") << spelling;
        // Leaves the next spelling alone in the directory.
        unlink(spelling);
    }
}

TEST_F(PointerFileTest, ALinkOrAPipeIsNotReadAndSaysWhy) {
    WriteBytes("elsewhere", "FARM.VRT\r\n");
    ASSERT_EQ(symlink("elsewhere", "vRT.dbs"), 0);
    EXPECT_EQ(PointerFileRefusal(), ELOOP);
    EXPECT_EQ(ReadPointerFile(), std::nullopt);
    // The link counts as an existing pointer file, so creation succeeds without touching it; the
    // unlink that follows needs it still there.
    ASSERT_TRUE(CreatePointerFileIfMissing());
    ASSERT_EQ(unlink("vRT.dbs"), 0);
    ASSERT_EQ(mkfifo("VRT.DBS", 0644), 0);
    EXPECT_EQ(PointerFileRefusal(), NotRegularFile);
    EXPECT_EQ(ReadPointerFile(), std::nullopt) << "and did not wait for a writer";
    // Writing does not go through the pipe but replaces it, after which the refusal is 0.
    ASSERT_TRUE(WritePointerFile("FARM.VRT"));
    EXPECT_EQ(PointerFileRefusal(), 0) << "setup puts a regular file in its place";
    EXPECT_EQ(ReadPointerFile(), "FARM.VRT");
    // The file the link pointed to is unchanged by all of this.
    EXPECT_EQ(ReadBytes("elsewhere"), "FARM.VRT\r\n");
}

// An empty file holds no line, so reading it still gives no value. The spelling created here,
// vRT.dbs, differs from the VRT.dbs that WritePointerFile uses when it finds none.
TEST_F(PointerFileTest, CreatesAnEmptyPointerFileWhenNoneExists) {
    ASSERT_TRUE(CreatePointerFileIfMissing());
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"vRT.dbs"});
    EXPECT_EQ(ReadBytes("vRT.dbs"), "");
    EXPECT_EQ(ReadPointerFile(), std::nullopt);
}

TEST_F(PointerFileTest, WritesOneLineUnderTheUpperCaseSpellingWhenNoneExists) {
    ASSERT_TRUE(WritePointerFile("FARM.VRT"));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"VRT.dbs"});
    EXPECT_EQ(ReadBytes("VRT.dbs"), "FARM.VRT\r\n");
    EXPECT_EQ(ReadPointerFile(), "FARM.VRT");
}

TEST_F(PointerFileTest, ReplacesTheExistingSpellingWhole) {
    WriteBytes("vrt.dbs", "A_MUCH_LONGER_OLD_NAME.VRT\r\n");
    // A reader that opened the old file keeps seeing it whole: the new file
    // comes in by a rename, not by rewriting the old one in place.
    int oldFile = open("vrt.dbs", O_RDONLY);
    ASSERT_GE(oldFile, 0);
    ASSERT_TRUE(WritePointerFile("NEW.VRT"));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"vrt.dbs"});
    EXPECT_EQ(ReadBytes("vrt.dbs"), "NEW.VRT\r\n");
    char old[64] = {};
    // The old text is 26 characters plus CR LF, 28 bytes in all. The buffer starts as zeros, so
    // the string built from it ends there.
    EXPECT_EQ(pread(oldFile, old, sizeof old, 0), 28);
    EXPECT_EQ(std::string(old), "A_MUCH_LONGER_OLD_NAME.VRT\r\n");
    close(oldFile);
}

TEST_F(PointerFileTest, AFailedWriteReportsTheErrorAndLeavesNoTemporaryFile) {
    // A directory under the pointer file's name cannot be replaced by a file, which gives EISDIR;
    // reading it gives no value.
    ASSERT_EQ(mkdir("VRT.dbs", 0755), 0);
    FileResult result = WritePointerFile("FARM.VRT");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"VRT.dbs"});
    EXPECT_EQ(ReadPointerFile(), std::nullopt);
}

TEST_F(PointerFileTest, AReadOnlyDirectoryKeepsTheOldFileAndReportsTheError) {
    // As root the checks run in a child process that gives up root's power over permissions.
    const std::string skipped = RunWithFilePermissions([&] {
        WriteBytes("vRT.dbs", "OLD.VRT\r\n");
        ASSERT_EQ(chmod(".", 0555), 0);
        FileResult result = WritePointerFile("NEW.VRT");
        // Write permission is restored before the checks so that the directory can be emptied
        // again even if one of them fails.
        chmod(".", 0755);
        EXPECT_EQ(result.error, EACCES);
        EXPECT_EQ(ReadPointerFile(), "OLD.VRT");
        EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"vRT.dbs"});
    });
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace vrt
