/*
 * Tests the lock that keeps two writers off one page file, both among opens within this process
 * and between processes. The fixture hands out windows, each with an open of its own, and its
 * probe opens the file, tries the lock and closes again to show whether a newcomer would get in.
 * Later cases go from one file to the spellings of a name, which setup has to lock together, and
 * check which kind of holder a refused try reports.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "TempDirectory.h"
#include "storage/FileNames.h"
#include "storage/locks/EditLock.h"

namespace vrt {
namespace {

// Nobody is left out: it is the answer for a file without a lock.
constexpr LockHolder Holders[] = {LockHolder::Editor, LockHolder::DataImport, LockHolder::DataRepair,
                                   LockHolder::DataForget, LockHolder::DataLayout};

// Page files of 1 row and 4 columns; every open is a window of its own.
class EditLockTest : public TempDirectoryTest {
protected:
    // Goes over all four windows, so ClosePageFile has to accept one that was never opened or that
    // the test has closed already.
    void TearDown() override {
        for (PageFile& window : windows) ClosePageFile(window);
        TempDirectoryTest::TearDown();
    }
    // A test has four slots. Loops that open a window in each pass close it and step opened back,
    // so five kinds of holder take up one slot.
    PageFile& Open(const std::string& name) {
        PageFile& window = windows[opened++];
        EXPECT_TRUE(OpenPageFile(window, name, 1, 4)) << name;
        return window;
    }
    // Whether an editor opening the file now would be let in; it lets go again.
    bool AnotherEditorGetsIn(const std::string& name) {
        PageFile probe;
        OpenPageFile(probe, name, 1, 4);
        const bool locked = LockForEditing(probe);
        ClosePageFile(probe);
        return locked;
    }

    PageFile windows[4];
    int opened = 0;
};

TEST_F(EditLockTest, TwoOpensInOneProcessKeepEachOtherOutWhateverTheLetterCase) {
    WriteBytes("farm.@#@", "");
    PageFile& first = Open("FARM.@#@");
    ASSERT_TRUE(LockForEditing(first));
    EXPECT_FALSE(AnotherEditorGetsIn("farm.@#@"));
    EXPECT_FALSE(AnotherEditorGetsIn("Farm.@#@"));
    EXPECT_TRUE(LockForEditing(first)) << "the holder may take it again";

    // Other descriptors of the file come and go without taking the lock away.
    PageFile& viewer = Open("farm.@#@");
    // Closing any descriptor of a file drops the process's ordinary fcntl locks on it, so the lock
    // must belong to the open file and not to the process.
    ClosePageFile(viewer);
    EXPECT_FALSE(AnotherEditorGetsIn("FARM.@#@"));

    ClosePageFile(first);
    PageFile& second = Open("farm.@#@");
    EXPECT_TRUE(LockForEditing(second)) << "closing lets the next editor in";
    // One name left shows that the other spellings led to the existing file instead of making
    // files of their own.
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"farm.@#@"});
}

TEST_F(EditLockTest, ARefusedOpenLearnsWhoHoldsTheLock) {
    WriteBytes("FARM.@#@", "");
    PageFile& probe = Open("FARM.@#@");
    EXPECT_EQ(HeldBy(probe.fd), LockHolder::Nobody);
    for (LockHolder holder : Holders) {
        PageFile& holding = Open("FARM.@#@");
        ASSERT_TRUE(LockForEditing(holding, holder));
        EXPECT_EQ(holding.lockHolder, holder);
        EXPECT_EQ(HeldBy(probe.fd), holder) << static_cast<int>(holder);
        // A try of the same kind as the holder is refused too: in the DataImport pass both sides
        // ask as DataImport.
        EXPECT_FALSE(LockForEditing(probe, LockHolder::DataImport));
        ClosePageFile(holding);
        --opened;
    }
    EXPECT_EQ(HeldBy(probe.fd), LockHolder::Nobody) << "the mark goes with the holder";
}

TEST_F(EditLockTest, AnotherProcessIsKeptOutUntilTheHolderEndsHoweverItEnds) {
    // SIGKILL gives the child no chance to clean up, so the lock has to go when the kernel closes
    // its descriptors.
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PageFile file;
            OpenPageFile(file, "FARM.@#@", 1, 4);
            const char answer = LockForEditing(file) ? 'y' : 'n';
            // _exit keeps the child from running the test program's own cleanup, which belongs to
            // the parent.
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            for (;;) pause();
        }
        // Without this copy of the write end, a child that dies early makes the read below return
        // 0 and the test fail, where it would otherwise hang.
        close(ready[1]);
        char answer = 0;
        // The read blocks until the child has tried the lock; a probe made earlier could get in
        // first.
        ASSERT_EQ(read(ready[0], &answer, 1), 1);
        close(ready[0]);
        EXPECT_EQ(answer, 'y');
        EXPECT_FALSE(AnotherEditorGetsIn("FARM.@#@"));
        kill(child, signal);
        int status = 0;
        // Once the child has been waited for its descriptors are closed, so the next probe cannot
        // run ahead of the signal.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(AnotherEditorGetsIn("FARM.@#@"));
    }
}

TEST_F(EditLockTest, APageFileDeletedOrReplacedBeforeTheLockIsOpenedAgain) {
    const struct {
        const char* what;
        bool replaced;
        long long length;
    } cases[] = {{"deleted", false, 0}, {"replaced", true, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("FARM.@#@", "the old pages");
        PageFile file;
        ASSERT_TRUE(OpenPageFile(file, "FARM.@#@", 1, 4));
        // Setup creates the database anew in another window meanwhile.
        ASSERT_EQ(unlink("FARM.@#@"), 0);
        if (c.replaced) WriteBytes("farm.@#@", "new pages");
        ASSERT_TRUE(LockForEditing(file));
        // The old file had 13 bytes. A length of 0 means a new empty file at the name, and 9 is
        // the length of "new pages"; 13 would mean the unlinked file was still in use.
        EXPECT_EQ(FileLength(file), c.length) << "the file now at the name";
        EXPECT_EQ(DirectoryNames().size(), 1u);
        EXPECT_FALSE(AnotherEditorGetsIn("FARM.@#@")) << "the lock is on that file";
        ClosePageFile(file);
        // In the second case the file is called farm.@#@, so the name has to be resolved before it
        // can be removed.
        unlink(ResolveFileName("FARM.@#@").c_str());
    }
}

TEST_F(EditLockTest, AFileOpenedForReadingOnlyIsLockedToo) {
    WriteBytes("FARM.@#@", "");
    // As OpenPageFile leaves a file that refuses writing; made by hand, since
    // a user who ignores permissions never gets one.
    PageFile file;
    file.fileName = "FARM.@#@";
    // An fcntl write lock needs a descriptor open for writing, so the lock must not depend on one.
    file.fd = open("FARM.@#@", O_RDONLY | O_CLOEXEC);
    file.writeError = EACCES;
    ASSERT_TRUE(IsOpen(file));
    EXPECT_TRUE(LockForEditing(file));
    EXPECT_FALSE(AnotherEditorGetsIn("FARM.@#@"));
    ClosePageFile(file);
}

TEST_F(EditLockTest, SetupLocksEverySpellingOrNone) {
    WriteBytes("FARM.@#@", "upper");
    WriteBytes("farm.@#@", "lower");
    WriteBytes("FARM.VRT", "parameters");

    // An editor of a database whose parameter file names the lower-case spelling.
    PageFile& editor = Open("farm.@#@");
    ASSERT_TRUE(LockForEditing(editor));
    DeletionLocks locks;
    EXPECT_FALSE(LockEverySpelling("FARM.@#@", locks));
    EXPECT_TRUE(locks.fds.empty()) << "the spelling locked before the refusal is let go";
    EXPECT_TRUE(AnotherEditorGetsIn("FARM.@#@"));

    ClosePageFile(editor);
    ASSERT_TRUE(LockEverySpelling("FARM.@#@", locks));
    // One descriptor for each of the two spellings; the parameter file FARM.VRT is not among them.
    EXPECT_EQ(locks.fds.size(), 2u);
    EXPECT_FALSE(AnotherEditorGetsIn("FARM.@#@"));
    EXPECT_FALSE(AnotherEditorGetsIn("farm.@#@"));
    ReleaseLocks(locks);
    EXPECT_TRUE(locks.fds.empty());
    EXPECT_TRUE(AnotherEditorGetsIn("farm.@#@"));

    EXPECT_TRUE(LockEverySpelling("NONE.@#@", locks)) << "nothing to delete, nothing edited";
    EXPECT_TRUE(locks.fds.empty());
}

TEST_F(EditLockTest, SetupLearnsWhoHoldsTheSpellingThatRefusedIt) {
    WriteBytes("FARM.@#@", "upper");
    WriteBytes("farm.@#@", "lower");
    DeletionLocks locks;
    for (LockHolder holder : Holders) {
        SCOPED_TRACE(static_cast<int>(holder));
        PageFile& holding = Open("farm.@#@");
        ASSERT_TRUE(LockForEditing(holding, holder));
        EXPECT_FALSE(LockEverySpelling("FARM.@#@", locks));
        // The call names the upper-case file, but the holder reported is that of the lower-case
        // one.
        EXPECT_EQ(locks.refusedBy.kind, holder);
        ASSERT_EQ(locks.refusedBy.processes.size(), 1u) << "this process holds it";
        EXPECT_EQ(locks.refusedBy.processes[0].pid, getpid());
        ClosePageFile(holding);
        --opened;
        // The same locks object is used again after a refusal, so a successful try has to clear
        // the holder left in it.
        ASSERT_TRUE(LockEverySpelling("FARM.@#@", locks));
        EXPECT_EQ(locks.refusedBy.kind, LockHolder::Nobody) << "a try that takes every lock names no holder";
        EXPECT_TRUE(locks.refusedBy.processes.empty());
        ReleaseLocks(locks);
    }
}

}  // namespace
}  // namespace vrt
