#pragma once
// A fresh temporary directory that is the working directory while it lives,
// and a way to run checks that need file permissions to hold, also as root.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace vrt {

struct TempDirectory {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;

    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vrt-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
        std::filesystem::current_path(path);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        // A test may have taken away the permissions that removing needs.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace permissions {

// Whether a file without write permission in the working directory refuses
// to be opened for writing.
inline bool HoldHere() {
    const char* probe = ".permission-probe";
    WriteFile(probe, "");
    chmod(probe, 0444);
    const int fd = open(probe, O_WRONLY);
    if (fd >= 0) close(fd);
    unlink(probe);
    return fd < 0;
}

// In a child process: gives up what lets it ignore file permissions. Root
// becomes the user nobody, the working directory handed over to it; where
// that is not allowed, or for another user, the process gives up the
// capabilities that override permissions. True when permissions now hold;
// who says then as whom the process runs, else why they do not hold.
inline bool GiveUpOverride(std::string& who) {
    constexpr uid_t Nobody = 65534;
    if (geteuid() == 0) {
        if (chown(".", Nobody, Nobody) == 0 && setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0 &&
            setresuid(Nobody, Nobody, Nobody) == 0) {
            who = "the user nobody";
            if (HoldHere()) return true;
            who = "permissions do not hold here even for the user nobody";
            return false;
        }
        who = std::string("becoming the user nobody failed (") + std::strerror(errno) + "), and ";
    }
    // The working directory stays this user's, for the checks to change its permissions.
    if (chown(".", geteuid(), getegid()) != 0) {
        who += std::string("the working directory cannot be had back (") + std::strerror(errno) + ")";
        return false;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    bool dropped = syscall(SYS_capget, &header, data) == 0;
    if (dropped) {
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            const unsigned bit = 1u << (capability % 32);
            data[capability / 32].effective &= ~bit;
            data[capability / 32].permitted &= ~bit;
        }
        dropped = syscall(SYS_capset, &header, data) == 0;
    }
    if (!dropped) {
        who += std::string("giving up the capabilities that override file permissions failed (") +
               std::strerror(errno) + ")";
        return false;
    }
    if (!HoldHere()) {
        who += "permissions do not hold here even without the capabilities that override them";
        return false;
    }
    who = "user " + std::to_string(geteuid()) + " without the capabilities that override file permissions";
    return true;
}

}  // namespace permissions

// Runs body where file permissions hold: at once for an ordinary user; as
// root in a forked child that first gives up what lets root ignore them
// (above). The child's failures are printed as it runs and reported as the
// test's. Returns "" when body ran, else why it could not, for a skip.
inline std::string RunWithFilePermissions(const std::function<void()>& body) {
    if (permissions::HoldHere()) {
        body();
        return "";
    }
    int channel[2];
    if (pipe(channel) != 0) return std::string("no pipe to a child process: ") + std::strerror(errno);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        return std::string("no child process: ") + std::strerror(error);
    }
    if (child == 0) {
        close(channel[0]);
        std::string who;
        const bool changed = permissions::GiveUpOverride(who);
        if (write(channel[1], who.data(), who.size()) < 0) _exit(3);
        close(channel[1]);
        // 77 tells the parent that body could not run; 1 that it failed.
        if (!changed) _exit(77);
        body();
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    close(channel[1]);
    std::string who;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        who.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "file permissions do not hold for this user: " + who;
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the checks run as " << who << " ended by signal " << WTERMSIG(status);
    } else if (WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the checks run as " << who << " failed (see above)";
    }
    return "";
}

}  // namespace vrt
