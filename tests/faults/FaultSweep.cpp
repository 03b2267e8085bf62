#include "FaultSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/FileErrors.h"
#include "support/TempDirectory.h"

namespace vrt {

namespace {

constexpr FileCall Kinds[] = {FileCall::Open,      FileCall::Write,     FileCall::Pwrite, FileCall::Fsync,
                              FileCall::Fdatasync, FileCall::Fallocate, FileCall::Ftruncate, FileCall::Rename,
                              FileCall::Unlink,    FileCall::Link};
constexpr int Errors[] = {EIO, ENOSPC};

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

std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".vrt-") && name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

std::string Shown(const std::optional<std::string>& bytes) {
    if (!bytes) return "no file";
    return std::to_string(bytes->size()) + " bytes";
}

enum class State { Unchanged, Old, New, Neither };

// Old when a group's files are all as the fixture had them, New when all are
// as the clean run left them, Unchanged when that run left them alone and
// they still are; Neither for anything else.
State GroupState(const std::vector<std::string>& group, const Observed& clean, const Observed& seen) {
    bool old = true;
    bool changed = false;
    bool renewed = true;
    for (const std::string& name : group) {
        const auto& now = seen.after.at(name);
        changed = changed || clean.after.at(name) != clean.before.at(name);
        old = old && now == clean.before.at(name);
        renewed = renewed && now == clean.after.at(name);
    }
    if (!changed) return old ? State::Unchanged : State::Neither;
    if (old) return State::Old;
    return renewed ? State::New : State::Neither;
}

std::string Describe(const std::vector<std::string>& group, const Observed& clean, const Observed& seen) {
    std::string text;
    for (const std::string& name : group) {
        text += "\n  " + name + ": " + Shown(seen.after.at(name)) + " (old: " + Shown(clean.before.at(name)) +
                ", new: " + Shown(clean.after.at(name)) + ")";
    }
    return text;
}

// Checks one run with a fault against the run without one.
void CheckRun(const WritingPath& path, const Fault& fault, const Observed& clean, const Observed& seen) {
    SCOPED_TRACE("the call failed on " + seen.failedOn + "; the program showed: " + seen.said);
    EXPECT_TRUE(seen.injected) << "the call did not come again";
    bool someOld = false;
    for (const std::vector<std::string>& group : path.files) {
        const State state = GroupState(group, clean, seen);
        EXPECT_NE(state, State::Neither) << "neither the old files nor the new:" << Describe(group, clean, seen);
        EXPECT_FALSE(someOld && state == State::New)
            << "new files after old ones:" << Describe(group, clean, seen);
        someOld = someOld || state == State::Old;
    }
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
    if (!seen.named.empty() && seen.after.at(seen.named) != clean.before.at(seen.named)) {
        EXPECT_TRUE(fileSync) << "the program said " << seen.named << " was not written, but it holds the new bytes";
    }
    EXPECT_EQ(seen.disagreement, "");
    const bool tempUnlink = fault.call == FileCall::Unlink &&
                            seen.temporaries == std::vector<std::string>{
                                                    std::filesystem::path(seen.failedOn).filename().string()};
    if (!tempUnlink) {
        EXPECT_EQ(seen.temporaries, std::vector<std::string>{}) << "temporary files left";
    }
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
    if (!armed) armed.emplace(fault.call, fault.n, fault.error);
}

void Trial::Finish() {
    if (armed) {
        for (FileCall kind : Kinds) seen.counts[static_cast<std::size_t>(kind)] = armed->CountOf(kind);
        seen.injected = armed->Failed();
        seen.failedOn = armed->FailedOn();
        std::error_code ignored;
        seen.failedOnFolder = std::filesystem::equivalent(seen.failedOn, std::filesystem::current_path(), ignored);
        armed.reset();
    }
    seen.after = ReadFiles(FileNames(path));
    seen.temporaries = Temporaries();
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
    for (const std::string& name : FileNames(path)) {
        const std::string start = "Could not write " + name + ": ";
        if (error == 0 ? line.starts_with(start) : line == start + FileErrorText(error)) return name;
    }
    return "";
}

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
    EXPECT_NE(clean.after, clean.before) << "the path changes no file";
    for (FileCall kind : path.calls) {
        EXPECT_GE(clean.counts[static_cast<std::size_t>(kind)], 1) << "no call of " << FileCallName(kind);
    }
    int runs = 1;
    std::string calls;
    for (FileCall kind : Kinds) {
        if (const long long count = clean.counts[static_cast<std::size_t>(kind)]; count > 0) {
            calls += std::string(calls.empty() ? "" : ", ") + FileCallName(kind) + " " + std::to_string(count);
        }
        for (long long n = 1; n <= clean.counts[static_cast<std::size_t>(kind)]; ++n) {
            for (int error : Errors) {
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
