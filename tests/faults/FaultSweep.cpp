#include "FaultSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "common/FileErrors.h"
#include "storage/journal/Journal.h"
#include "storage/journal/Recovery.h"
#include "support/TempDirectory.h"

namespace vrt {

namespace {

constexpr FileCall Kinds[] = {FileCall::Open,      FileCall::Write,     FileCall::Pwrite,    FileCall::Fsync,
                              FileCall::Fdatasync, FileCall::Fallocate, FileCall::Ftruncate, FileCall::Rename,
                              FileCall::Unlink,    FileCall::Link,      FileCall::Flock,     FileCall::FcntlLock};

// A disk fails a call with an error or with no room; a lock fails for want
// of locks (as on a file system that keeps none, or one whose lock server
// is gone), or is cut by a signal.
std::vector<int> ErrorsOf(FileCall kind) {
    if (IsLockCall(kind)) return {ENOLCK, EINTR};
    return {EIO, ENOSPC};
}

// The wait for the change lock, as TakeChangeLock asks for it.
const std::string ChangeLockWait = "F_OFD_SETLKW F_WRLCK";

// A missing name and a symbolic link both give no value, since symlink_status does not follow
// links and the error code keeps a missing file from throwing.
Files ReadFiles(const std::vector<std::string>& names) {
    Files files;
    for (const std::string& name : names) {
        std::error_code ignored;
        files[name] = std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ignored))
                          ? std::optional<std::string>(ReadFile(name))
                          : std::nullopt;
    }
    return files;
}

// The folder's order is unspecified, which does not matter because CheckRun accepts at most one
// name.
std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".vrt-") && name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

// Gives the size only, so files of equal length but different bytes look alike in a message.
std::string Shown(const std::optional<std::string>& bytes) {
    if (!bytes) return "no file";
    return std::to_string(bytes->size()) + " bytes";
}

enum class State { Unchanged, Old, New, Neither };

// Old when a group's files are all as the fixture had them, New when all are
// as the clean run left them, Unchanged when that run left them alone and
// they still are; Neither for anything else.
State GroupState(const std::vector<std::string>& group, const Observed& clean, const Files& files) {
    bool old = true;
    bool changed = false;
    bool renewed = true;
    for (const std::string& name : group) {
        const auto& now = files.at(name);
        changed = changed || clean.after.at(name) != clean.before.at(name);
        old = old && now == clean.before.at(name);
        renewed = renewed && now == clean.after.at(name);
    }
    if (!changed) return old ? State::Unchanged : State::Neither;
    if (old) return State::Old;
    return renewed ? State::New : State::Neither;
}

std::string Describe(const std::vector<std::string>& group, const Observed& clean, const Files& files) {
    std::string text;
    for (const std::string& name : group) {
        text += "\n  " + name + ": " + Shown(files.at(name)) + " (old: " + Shown(clean.before.at(name)) +
                ", new: " + Shown(clean.after.at(name)) + ")";
    }
    return text;
}

// Checks that each group is wholly old or wholly new, and a group new only
// when every group before it is; whether some group is old.
bool CheckGroups(const WritingPath& path, const Observed& clean, const Files& files) {
    bool someOld = false;
    for (const std::vector<std::string>& group : path.files) {
        const State state = GroupState(group, clean, files);
        EXPECT_NE(state, State::Neither) << "neither the old files nor the new:" << Describe(group, clean, files);
        EXPECT_FALSE(someOld && state == State::New) << "new files after old ones:" << Describe(group, clean, files);
        someOld = someOld || state == State::Old;
    }
    return someOld;
}

// The next start after the run: the database old or new as the words of
// its recovery say, nothing left for a second start to do, no temporary file.
void CheckRecovery(const WritingPath& path, const Observed& clean, const Observed& seen) {
    SCOPED_TRACE("at the next start: " + (seen.recoveryNeeded ? seen.recoveryMessage : "nothing to put right"));
    CheckGroups(path, clean, seen.recovered);
    const State database = GroupState(path.files.front(), clean, seen.recovered);
    if (seen.recoveryNeeded) {
        EXPECT_TRUE(seen.recoveryDone);
        const bool finished = seen.recoveryMessage.find(" was finished: ") != std::string::npos;
        const bool undone = seen.recoveryMessage.find(" was undone: ") != std::string::npos;
        EXPECT_TRUE(finished ? database == State::New : undone && database != State::New)
            << "the files are not what it says:" << Describe(path.files.front(), clean, seen.recovered);
    }
    EXPECT_EQ(seen.recoveredTemporaries, std::vector<std::string>{}) << "temporary files left at the next start";
    EXPECT_FALSE(seen.recoveredAgain) << "a second start found more to put right";
}

// A lock cut by a signal is asked for again, and one the file system will
// not give is taken as one it does not keep: the path goes on as without
// the fault, saying nothing. Only an editor that may share the database
// needs its locks: without the change lock the change is not made, the
// files are the old ones, and row 25 names the journal; without the lock on
// the new page file of its Insert or Delete (which could then be replaced
// whole under it) likewise, row 25 naming the page file.
void CheckLockRun(const WritingPath& path, const Fault& fault, const Observed& clean, const Observed& seen) {
    const bool refused = path.sharedEditors && fault.error != EINTR;
    const bool changeLock = refused && seen.failedLock == ChangeLockWait;
    const bool newFile = refused && fault.call == FileCall::Flock &&
                         std::filesystem::path(seen.failedOn).filename().string().rfind(".vrt-", 0) == 0;
    for (const std::vector<std::string>& group : path.files) {
        const State state = GroupState(group, clean, seen.after);
        const std::string files = Describe(group, clean, seen.after);
        if (changeLock || newFile) {
            EXPECT_NE(state, State::New) << "a change made without its lock:" << files;
        } else {
            EXPECT_NE(state, State::Old) << "a lock not had stopped the path:" << files;
        }
    }
    EXPECT_EQ(seen.named, changeLock ? JournalFileName(path.recovered) : newFile ? path.files.front().front() : "");
}

// Checks one run with a fault against the run without one.
void CheckRun(const WritingPath& path, const Fault& fault, const Observed& clean, const Observed& seen) {
    const std::string asked = seen.failedLock.empty() ? "" : " asking for " + seen.failedLock;
    SCOPED_TRACE("the call failed on " + seen.failedOn + asked + "; the program showed: " + seen.said);
    EXPECT_TRUE(seen.injected) << "the call did not come again";
    const bool someOld = CheckGroups(path, clean, seen.after);
    // The folder's sync after a rename counts as the file's: until it is
    // done, a power cut may take the new name back.
    const bool fileSync = fault.call == FileCall::Fsync || fault.call == FileCall::Fdatasync;
    if (someOld) {
        EXPECT_NE(seen.named, "") << "the old files were left and that was not said";
    } else if (seen.named.empty()) {
        EXPECT_FALSE(fileSync) << "a failed sync of a file was not said";
    }
    // Said of a file that holds its new bytes, "not written" is true only
    // while they may not be on the disk.
    if (seen.after.count(seen.named) != 0 && seen.after.at(seen.named) != clean.before.at(seen.named)) {
        EXPECT_TRUE(fileSync) << "the program said " << seen.named << " was not written, but it holds the new bytes";
    }
    EXPECT_EQ(seen.disagreement, "");
    const bool tempUnlink = fault.call == FileCall::Unlink &&
                            seen.temporaries == std::vector<std::string>{
                                                    std::filesystem::path(seen.failedOn).filename().string()};
    // After a failed sync of the folder the old pages that setup set aside
    // stay, for the next start to remove once a sync has held.
    const bool keptForRecovery = !path.recovered.empty() && seen.failedOnFolder && seen.temporaries.size() == 1 &&
                                 seen.recoveryNeeded;
    if (!tempUnlink && !keptForRecovery) {
        EXPECT_EQ(seen.temporaries, std::vector<std::string>{}) << "temporary files left";
    }
    if (!path.recovered.empty()) CheckRecovery(path, clean, seen);
    if (IsLockCall(fault.call)) CheckLockRun(path, fault, clean, seen);
}

Observed Attempt(const WritingPath& path, const Fault& fault) {
    Trial trial{path, fault, {}, {}};
    path.action(trial);
    return trial.seen;
}

}  // namespace

void Trial::Prepare() {
    path.fixture();
    seen.before = ReadFiles(FileNames(path));
}

void Trial::Arm() {
    if (armed) return;
    // What the keys before the fault wrote (a change that an undo then
    // takes back) is the old state of the files.
    seen.before = ReadFiles(FileNames(path));
    armed.emplace(fault.call, fault.n, fault.error);
}

void Trial::Finish() {
    if (armed) {
        for (FileCall kind : Kinds) seen.counts[static_cast<std::size_t>(kind)] = armed->CountOf(kind);
        seen.injected = armed->Failed();
        seen.failedOn = armed->FailedOn();
        seen.failedLock = armed->FailedLock();
        std::error_code ignored;
        seen.failedOnFolder = std::filesystem::equivalent(seen.failedOn, std::filesystem::current_path(), ignored);
        armed.reset();
    }
    seen.after = ReadFiles(FileNames(path));
    seen.temporaries = Temporaries();
    if (!path.recovered.empty()) {
        const Recovery recovery = RecoverDatabase(path.recovered);
        seen.recovered = ReadFiles(FileNames(path));
        seen.recoveredTemporaries = Temporaries();
        seen.recoveryNeeded = recovery.needed;
        seen.recoveryDone = recovery.done;
        seen.recoveryMessage = recovery.message;
        seen.recoveredAgain = RecoverDatabase(path.recovered).needed;
    }
}

void Trial::Run(const std::function<void()>& body) {
    Prepare();
    Arm();
    body();
    Finish();
}

std::vector<std::string> FileNames(const WritingPath& path) {
    std::vector<std::string> names;
    for (const auto& group : path.files) names.insert(names.end(), group.begin(), group.end());
    return names;
}

std::string SaysNotWritten(const std::string& text, const WritingPath& path, int error) {
    const std::string line = text.substr(0, text.find_last_not_of(' ') + 1);
    std::vector<std::string> names = FileNames(path);
    if (!path.recovered.empty()) names.push_back(JournalFileName(path.recovered));
    for (const std::string& name : names) {
        const std::string start = "Could not write " + name + ": ";
        if (error == 0 ? line.starts_with(start) : line == start + FileErrorText(error)) return name;
    }
    return "";
}

// Searches for substrings in group order, so a message about a .bak copy is credited to the page
// file whose name it contains, if that is listed first.
std::string NamesFileAndReason(const std::string& text, const WritingPath& path, int error) {
    if (error != 0 && text.find(std::strerror(error)) == std::string::npos) return "";
    for (const std::string& name : FileNames(path)) {
        if (text.find(name) != std::string::npos) return name;
    }
    return "";
}

std::string SweepPath(const WritingPath& path) {
    const Observed clean = Attempt(path, Fault{});
    EXPECT_EQ(clean.named, "") << clean.said;
    EXPECT_EQ(clean.disagreement, "");
    EXPECT_EQ(clean.temporaries, std::vector<std::string>{});
    if (!path.recovered.empty()) {
        EXPECT_FALSE(clean.recoveryNeeded) << clean.recoveryMessage;
    }
    EXPECT_NE(clean.after, clean.before) << "the path changes no file";
    for (FileCall kind : path.calls) {
        EXPECT_GE(clean.counts[static_cast<std::size_t>(kind)], 1) << "no call of " << FileCallName(kind);
    }
    int runs = 1;
    std::string calls;
    for (FileCall kind : Kinds) {
        if (!path.failing.empty() && std::find(path.failing.begin(), path.failing.end(), kind) == path.failing.end()) {
            continue;
        }
        if (const long long count = clean.counts[static_cast<std::size_t>(kind)]; count > 0) {
            calls += std::string(calls.empty() ? "" : ", ") + FileCallName(kind) + " " + std::to_string(count);
        }
        for (long long n = 1; n <= clean.counts[static_cast<std::size_t>(kind)]; ++n) {
            for (int error : ErrorsOf(kind)) {
                const Fault fault{kind, n, error};
                SCOPED_TRACE(path.name + ": " + FileCallName(kind) + " " + std::to_string(n) + " fails with " +
                             std::strerror(error));
                CheckRun(path, fault, clean, Attempt(path, fault));
                ++runs;
            }
        }
    }
    return std::to_string(runs) + " runs over " + calls;
}

}  // namespace vrt
