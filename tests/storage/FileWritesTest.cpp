/*
 * Tests that a file is replaced as a whole or not at all. New bytes are gathered in a temporary
 * file beside the target, which takes over the target's name when the replacement is finished.
 * Failures are brought about at the beginning, during an append and at the final rename, and each
 * time what had the name must remain and no temporary file may be left. Other cases check how
 * temporary names carry the writer's process id and a number shared by the parts of a set.
 */
#include "storage/FileWrites.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "TempDirectory.h"

namespace vrt {
namespace {

using FileWritesTest = TempDirectoryTest;

TEST_F(FileWritesTest, AReplacementInPartsTakesThePlaceOfTheOldFileOnlyWhenFinished) {
    WriteBytes("OUT.TXT", std::string(10000, 'o'));
    ReplacementFile file;
    ASSERT_TRUE(BeginReplacement(file, "OUT.TXT"));
    std::string expected;
    for (int part = 0; part < 50; ++part) {
        // Sizes run from 0 bytes for part 0 to 1813 for part 49, 45325 in total, so an empty
        // append is covered too. The changing letter makes a lost or misplaced part show.
        const std::string bytes(static_cast<std::size_t>(part * 37), static_cast<char>('a' + part % 26));
        AppendToReplacement(file, bytes);
        expected += bytes;
    }
    EXPECT_TRUE(file.result);
    EXPECT_EQ(file.length, static_cast<long long>(expected.size()));
    EXPECT_EQ(ReadBytes("OUT.TXT"), std::string(10000, 'o')) << "replaced before it was finished";
    EXPECT_EQ(DirectoryNames().size(), 2u) << "the temporary file stands beside it";

    EXPECT_TRUE(FinishReplacement(file));
    EXPECT_EQ(ReadBytes("OUT.TXT"), expected);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"OUT.TXT"});
}

TEST_F(FileWritesTest, ATemporaryFileNamesTheProcessThatWritesIt) {
    ReplacementFile file;
    ASSERT_TRUE(BeginReplacement(file, "OUT.TXT"));
    EXPECT_EQ(ReplacementWriter(file.tempName), static_cast<long>(getpid())) << file.tempName;
    AbandonReplacement(file);
    // Accepted names hold a process id above 0, a number and, if wanted, a part name in small
    // letters.
    for (const char* name : {".vrt-12-0.tmp", ".vrt-4194303-99.tmp", ".vrt-12-0-pages.tmp"}) {
        EXPECT_GT(ReplacementWriter(name), 0) << name;
    }
    // Each name breaks one point of the pattern: a missing number, a process id that is 0,
    // negative or too large, an empty, numeric or capitalised part, or characters too many or too
    // few at the ends. The answer is -1, which no process id can be.
    for (const char* name : {"OUT.TXT", ".vrt-12.tmp", ".vrt--3-0.tmp", ".vrt-0-0.tmp", ".vrt-12-0.tmp~", "vrt-12-0.tmp",
                             ".vrt-12-x.tmp", ".vrt-12-0-1.tmp", ".vrt-99999999999999999999-0.tmp", ".vrt-12-0-.tmp",
                             ".vrt-12-0-Pages.tmp", ".vrt-12-0-pages-x.tmp"}) {
        EXPECT_EQ(ReplacementWriter(name), -1) << name;
    }
}

// The parts of a set share a number that no file of this process's had,
// so the parts made after the first find their names free.
TEST_F(FileWritesTest, APartOfANewSetTakesANumberNoFileOfTheFolderHas) {
    const std::string stem = ".vrt-" + std::to_string(getpid()) + "-";
    WriteBytes(stem + "0.tmp", "");
    WriteBytes(stem + "1-kept.tmp", "");
    std::string layout;
    // Number 1 is skipped although its layout name is free, because another part already has that
    // number; 0 is taken as well, so the set gets 2.
    const int first = CreateTemporaryPart("layout", layout);
    ASSERT_GE(first, 0);
    EXPECT_EQ(layout, stem + "2-layout.tmp");
    EXPECT_EQ(TemporaryPartName(layout, "pages"), stem + "2-pages.tmp");
    EXPECT_EQ(TemporaryPartName(stem + "0.tmp", "pages"), "") << "no part of a set";
    std::string pages;
    const int second = CreateTemporarySibling(layout, "pages", pages);
    ASSERT_GE(second, 0);
    EXPECT_EQ(pages, stem + "2-pages.tmp");
    EXPECT_EQ(CreateTemporarySibling(layout, "pages", pages), -1) << "made only as a new file";
    EXPECT_EQ(errno, EEXIST);
    close(first);
    close(second);
}

TEST_F(FileWritesTest, AReplacementCreatesAMissingFileAndMayBeEmpty) {
    ReplacementFile file;
    ASSERT_TRUE(BeginReplacement(file, "NEW.TXT"));
    // Finishing without a single append has to give an empty file.
    EXPECT_TRUE(FinishReplacement(file));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"NEW.TXT"});
    EXPECT_EQ(ReadBytes("NEW.TXT"), "");
}

// A write past the file size limit fails as a full disk does, for root too.
TEST_F(FileWritesTest, AFailedPartKeepsTheOldFileAndRemovesTheTemporaryOne) {
    WriteBytes("OUT.TXT", "old");
    ReplacementFile file;
    ASSERT_TRUE(BeginReplacement(file, "OUT.TXT"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit goes down. The hard limit stays, so that the old value can be set again
    // without root.
    const rlimit limit{1000, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    AppendToReplacement(file, std::string(600, 'a'));
    const FileResult afterFirst = file.result;
    // The first 600 bytes fit within 1000; these would end at 1200 and so cannot all be written.
    AppendToReplacement(file, std::string(600, 'b'));
    const FileResult afterSecond = file.result;
    AppendToReplacement(file, "c");
    // The limit applies to whatever file the process writes, test output included, so it is lifted
    // before the checks.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(afterFirst);
    EXPECT_EQ(afterSecond.error, EFBIG);
    EXPECT_EQ(file.result.error, EFBIG) << "the first failure is the one kept";
    EXPECT_EQ(FinishReplacement(file).error, EFBIG);
    EXPECT_EQ(ReadBytes("OUT.TXT"), "old");
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"OUT.TXT"});
}

TEST_F(FileWritesTest, AFailedRenameKeepsWhatHasTheNameAndRemovesTheTemporaryFile) {
    // A file cannot be renamed over a directory, so beginning and appending succeed and the
    // failure comes at the last step.
    std::filesystem::create_directory("OUT.TXT");
    ReplacementFile file;
    ASSERT_TRUE(BeginReplacement(file, "OUT.TXT"));
    AppendToReplacement(file, "new");
    EXPECT_EQ(FinishReplacement(file).error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory("OUT.TXT"));
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(ReplaceFileAtomically("OUT.TXT", "new").error, EISDIR);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"OUT.TXT"});
}

TEST_F(FileWritesTest, AFolderThatTakesNoNewFileFailsAtTheStart) {
    // As root the checks run in a child process that gives up root's power over permissions.
    const std::string skipped = RunWithFilePermissions([&] {
        WriteBytes("OUT.TXT", "old");
        // Without write permission the folder takes no new name, while OUT.TXT itself could still
        // be written. An error here shows that the code does not fall back to writing the old file
        // in place.
        chmod(".", 0555);
        ReplacementFile file;
        const FileResult begun = BeginReplacement(file, "OUT.TXT");
        // Appending and finishing after a failed beginning must do no harm and must keep the first
        // error.
        AppendToReplacement(file, "new");
        const FileResult finished = FinishReplacement(file);
        const FileResult whole = ReplaceFileAtomically("OUT.TXT", "new");
        chmod(".", 0755);
        EXPECT_EQ(begun.error, EACCES);
        EXPECT_EQ(finished.error, EACCES);
        EXPECT_EQ(whole.error, EACCES);
        EXPECT_EQ(ReadBytes("OUT.TXT"), "old");
        EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"OUT.TXT"});
    });
    // The returned text gives the reason why the checks could not run; it is empty when they did.
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace vrt
