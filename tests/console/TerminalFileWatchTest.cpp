// The terminal driver's watching of files, run for real: in a child on a
// pseudo-terminal, waitKey wakes with KeyFilesChanged when a watched file is
// written or another file is renamed over it, and not for another file; and
// the watch itself, read in this process, gives a burst of events as one.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "PtyChild.h"
#include "console/Keys.h"
#include "console/TerminalFileWatch.h"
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

}  // namespace
}  // namespace vrt
