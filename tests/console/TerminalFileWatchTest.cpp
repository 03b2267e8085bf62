// The terminal driver's watching of files, run for real: in a child on a
// pseudo-terminal, waitKey wakes with KeyFilesChanged when a watched file is
// written or another file is renamed over it, and not for another file; the
// watch itself, read in this process, gives a burst of events as one; and
// each of its calls to the kernel failing in turn leaves it whole or
// nothing watched, never a change that did not happen, and the same files
// watched again at the next ask.

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PtyChild.h"
#include "console/Keys.h"
#include "console/terminal/TerminalFileWatch.h"
#include "console/terminal/TerminalWatchCalls.h"
#include "support/TempDirectory.h"

namespace vrt {
namespace {

// The child's copy of the test's folder, set before the fork.
std::string watchedPath;

void WatchAndReportKeys(Platform& platform, int report) {
    platform.watchFiles({watchedPath});
    Report(report, "watching");
    for (;;) {
        const std::string key = platform.waitKey();
        Report(report, Hex(key));
        if (key == "q") return;
    }
}

void Append(const std::string& name, const std::string& text) {
    std::FILE* file = std::fopen(name.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// Types a key after an action and reads the child's keys up to it: how many
// KeyFilesChanged came before it ("" when the key never came). A write and
// its close are two events a moment apart, so one action may wake it twice.
int ChangesBefore(PtyChild& child, const std::string& key) {
    child.Type(key);
    int changes = 0;
    for (std::string line = child.NextReport(); line != Hex(key); line = child.NextReport()) {
        if (line.empty()) return -1;
        if (line == Hex(KeyFilesChanged)) ++changes;
    }
    return changes;
}

void RenameNewFileOver(const std::string& name, const std::string& bytes) {
    WriteFile("A.new", bytes);
    ASSERT_EQ(std::rename("A.new", name.c_str()), 0);
}

TEST(TerminalFileWatch, WaitKeyWakesForAWatchedFileOnly) {
    TempDirectory directory;
    WriteFile("A.@#@", "one");
    watchedPath = std::filesystem::current_path().string() + "/A.@#@";
    PtyChild child(WatchAndReportKeys);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.NextReport(), "watching");

    const struct {
        const char* name;
        std::function<void()> change;
        bool wakes;
    } steps[] = {
        {"a write", [] { Append("A.@#@", "written in place"); }, true},
        {"a rename over it", [] { RenameNewFileOver("A.@#@", "two"); }, true},
        {"a write to the file renamed in", [] { Append("A.@#@", "written"); }, true},
        {"a second rename over it", [] { RenameNewFileOver("A.@#@", "three"); }, true},
        {"another file made, written, renamed and deleted",
         [] {
             Append("B.@#@", "x");
             ASSERT_EQ(std::rename("B.@#@", "C.@#@"), 0);
             ASSERT_EQ(std::remove("C.@#@"), 0);
         },
         false},
        {"the watched file deleted", [] { ASSERT_EQ(std::remove("A.@#@"), 0); }, true},
        {"the watched file made again", [] { WriteFile("A.@#@", "four"); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Time for the kernel's events to reach the child before the key.
        usleep(100000);
        const int changes = ChangesBefore(child, "k");
        ASSERT_GE(changes, 0) << "the key never came";
        if (step.wakes) {
            EXPECT_GE(changes, 1);
        } else {
            EXPECT_EQ(changes, 0);
        }
    }
    child.Type("q");
    EXPECT_EQ(child.NextReport(), Hex("q"));
    EXPECT_EQ(child.WaitForEnd(), 0);
}

// Several events before the wait are one change; deleting the file and
// making it again are changes too; an empty list stops watching.
TEST(TerminalFileWatch, EventsAreDrainedAsOneChange) {
    TempDirectory directory;
    WriteFile("T.JNL", "");
    WatchFiles({"T.JNL", "T.VRT"});
    ASSERT_GE(FileWatchFd(), 0);
    for (int n = 0; n < 50; ++n) Append("T.JNL", "an entry\n");
    EXPECT_TRUE(DrainFileEvents());
    EXPECT_FALSE(DrainFileEvents()) << "events left after the drain";

    Append("OTHER", "x");
    EXPECT_FALSE(DrainFileEvents());
    WriteFile("T.VRT", "made after the watch began");
    EXPECT_TRUE(DrainFileEvents());
    Append("T.VRT", "written");
    EXPECT_TRUE(DrainFileEvents());
    ASSERT_EQ(std::remove("T.VRT"), 0);
    EXPECT_TRUE(DrainFileEvents());

    WatchFiles({});
    EXPECT_EQ(FileWatchFd(), -1);
    EXPECT_FALSE(DrainFileEvents());
}

// The calls of the watch, counted by kind; the one numbered failAt of the
// kind chosen fails as a system out of watches (inotify_init1,
// inotify_add_watch) or a signal (read) would fail it.
enum class WatchCall { Init, AddWatch, Read, Count };

const char* WatchCallName(WatchCall call) {
    static const char* names[] = {"inotify_init1", "inotify_add_watch", "read"};
    return names[static_cast<int>(call)];
}

using WatchCounts = std::array<long long, static_cast<std::size_t>(WatchCall::Count)>;

struct WatchFault {
    WatchCall failing = WatchCall::Count;
    long long failAt = 0;
    WatchCounts counts{};
    bool failed = false;  // whether the chosen call came and failed
};

WatchFault watchFault;

// Counts the call; true, errno set, when it is the one to fail.
bool WatchCallFails(WatchCall call, int error) {
    const long long n = ++watchFault.counts[static_cast<std::size_t>(call)];
    if (call != watchFault.failing || n != watchFault.failAt) return false;
    watchFault.failed = true;
    errno = error;
    return true;
}

struct FailingWatchCalls {
    WatchCalls saved = FileWatchCalls();

    FailingWatchCalls(WatchCall failing, long long failAt) {
        watchFault = WatchFault{failing, failAt, {}, false};
        static WatchCalls real;
        real = SystemWatchCalls();
        FileWatchCalls() = WatchCalls{
            [](int flags) { return WatchCallFails(WatchCall::Init, EMFILE) ? -1 : real.init(flags); },
            [](int fd, const char* path, std::uint32_t mask) {
                return WatchCallFails(WatchCall::AddWatch, ENOSPC) ? -1 : real.addWatch(fd, path, mask);
            },
            [](int fd, void* bytes, std::size_t count) -> ssize_t {
                return WatchCallFails(WatchCall::Read, EINTR) ? -1 : real.read(fd, bytes, count);
            },
        };
    }
    ~FailingWatchCalls() { FileWatchCalls() = saved; }
    FailingWatchCalls(const FailingWatchCalls&) = delete;
    FailingWatchCalls& operator=(const FailingWatchCalls&) = delete;
};

// A database's three files, the journal not yet made, as the editor watches them.
const std::vector<std::string> DatabaseFiles = {"T.@#@", "T.VRT", "T.JNL"};

struct WatchStep {
    const char* name;
    std::function<void()> change;
    bool changes;  // whether a watched file changed
};

// The files watched, then changed step by step with the call chosen
// failing, each step drained; then, every call working, the same files asked
// for again and each written. Returns how many calls of each kind came
// before the second ask.
WatchCounts WatchThroughFault(WatchCall failing, long long failAt) {
    const WatchStep steps[] = {
        {"a write", [] { Append("T.@#@", "a page"); }, true},
        {"another file written", [] { Append("OTHER", "x"); }, false},
        {"a rename over a watched file", [] { RenameNewFileOver("T.VRT", "a new layout"); }, true},
        {"a write to the file renamed in", [] { Append("T.VRT", "x"); }, true},
        {"a watched file made", [] { WriteFile("T.JNL", ""); }, true},
        {"a write to the file made", [] { Append("T.JNL", "an entry\n"); }, true},
    };
    TempDirectory directory;
    WriteFile("T.@#@", "pages");
    WriteFile("T.VRT", "layout");
    WatchCounts counts{};
    {
        FailingWatchCalls calls(failing, failAt);
        WatchFiles(DatabaseFiles);
        if (watchFault.failed) {
            EXPECT_EQ(FileWatchFd(), -1) << "some of the files watched, not all";
        }
        for (const WatchStep& step : steps) {
            SCOPED_TRACE(step.name);
            const bool watching = FileWatchFd() >= 0;
            const bool failedBefore = watchFault.failed;
            step.change();
            bool changed = DrainFileEvents();
            const bool failedNow = watchFault.failed && !failedBefore;
            // A read cut off leaves its events to the next drain.
            if (failedNow && failing == WatchCall::Read && !changed) changed = DrainFileEvents();
            if (watching) {
                EXPECT_EQ(changed, step.changes);
            }
            if (failedNow && failing == WatchCall::AddWatch) {
                EXPECT_EQ(FileWatchFd(), -1) << "the file put in place is not watched, the others are";
            }
        }
        EXPECT_EQ(watchFault.failed, failAt > 0) << "the call did not come again";
        counts = watchFault.counts;
    }
    WatchFiles(DatabaseFiles);
    EXPECT_GE(FileWatchFd(), 0) << "the same files asked for again are not watched";
    for (const std::string& name : DatabaseFiles) {
        Append(name, "x");
        EXPECT_TRUE(DrainFileEvents()) << "a write to " << name << " went unseen";
    }
    WatchFiles({});
    return counts;
}

TEST(TerminalFileWatch, EachFailingCallLeavesAWholeWatchOrNoneAndTheNextAskWatchesAgain) {
    const WatchCounts clean = WatchThroughFault(WatchCall::Count, 0);
    for (int kind = 0; kind < static_cast<int>(WatchCall::Count); ++kind) {
        const WatchCall call = static_cast<WatchCall>(kind);
        const long long count = clean[static_cast<std::size_t>(kind)];
        EXPECT_GE(count, 1) << "no call of " << WatchCallName(call);
        for (long long n = 1; n <= count; ++n) {
            SCOPED_TRACE(std::string(WatchCallName(call)) + " " + std::to_string(n) + " fails");
            WatchThroughFault(call, n);
        }
    }
}

}  // namespace
}  // namespace vrt
