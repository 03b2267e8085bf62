/*
 * Finds who holds locks on an open file by joining the file's mark with the system's list in
 * /proc/locks. The file's device and inode select the process ids from that list, and each process
 * is then described from its own files under /proc. Processes may end at any point meanwhile, so a
 * failed read drops that holder or leaves the list empty rather than failing the whole.
 */
#include "storage/locks/LockHolding.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "storage/locks/ProcLocks.h"

namespace vrt {

namespace {

// The whole of a small file of /proc; false when it cannot be read, as when
// its process has ended.
bool ReadProcFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        // Reads until end of file, since /proc files do not report their length beforehand.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            close(fd);
            return got == 0;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Any byte a terminal row would not show as it is becomes '?'.
std::string Printable(std::string text) {
    for (char& c : text) {
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return text;
}

}  // namespace

std::string LoginName(unsigned uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // An entry too large for the buffer makes the call fail, and the number is used instead.
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr && found->pw_name[0] != '\0') {
        return Printable(found->pw_name);
    }
    return std::to_string(uid);
}

namespace {

long long OurTerminal() {
    std::string ours;
    // 0 stands for no terminal as well as for an unreadable stat.
    return ReadProcFile("/proc/self/stat", ours) ? ParseProcessStat(ours).terminal : 0;
}

bool ReadHolder(int pid, long long ourTerminal, HolderProcess& holder) {
    const std::string directory = "/proc/" + std::to_string(pid) + "/";
    std::string stat, status, command, cmdline;
    unsigned uid = 0;
    if (!ReadProcFile(directory + "stat", stat) || !ReadProcFile(directory + "status", status) ||
        !ReadProcFile(directory + "comm", command) || !ParseRealUid(status, uid)) {
        return false;
    }
    const ProcessStat parsed = ParseProcessStat(stat);
    if (!parsed.read) return false;
    // The newline must go first: it would spoil the comparison with "vrt-data" and be shown as
    // '?'.
    if (!command.empty() && command.back() == '\n') command.pop_back();
    holder.pid = pid;
    holder.login = LoginName(uid);
    holder.command = Printable(command);
    if (command == "vrt-data" && ReadProcFile(directory + "cmdline", cmdline)) holder.kind = DataCommandOf(cmdline);
    // Only a job-control stop counts; a process halted by a debugger has a small 't'.
    holder.stopped = parsed.state == 'T';
    holder.here = uid == getuid() && parsed.terminal != 0 && parsed.terminal == ourTerminal;
    return true;
}

}  // namespace

bool ReadHolderProcess(int pid, HolderProcess& holder) { return ReadHolder(pid, OurTerminal(), holder); }

LockHolding HoldingOf(int fd) {
    LockHolding holding;
    // The mark is read before the list, so it still tells something when the holders have gone by
    // then.
    holding.kind = HeldBy(fd);
    struct stat file {};
    std::string locks;
    if (fstat(fd, &file) != 0 || !ReadProcFile("/proc/locks", locks)) return holding;
    const LockedFile locked{major(file.st_dev), minor(file.st_dev), static_cast<unsigned long long>(file.st_ino)};
    const long long terminal = OurTerminal();
    for (int pid : LockingPids(locks, locked)) {
        HolderProcess holder;
        if (ReadHolder(pid, terminal, holder)) holding.processes.push_back(holder);
    }
    return holding;
}

}  // namespace vrt
