#include "storage/locks/ProcLocks.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace vrt {

namespace {

// The whole of text as a number in base, or false.
template <typename Number>
bool WholeNumber(const std::string& text, Number& number, int base = 10) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number, base);
    return !text.empty() && error == std::errc() && stop == end;
}

// "fe:00:10953171": the device's major and minor numbers in hexadecimal,
// then the inode.
bool ParseLockedFile(const std::string& text, LockedFile& file) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return false;
    return WholeNumber(text.substr(0, first), file.major, 16) &&
           WholeNumber(text.substr(first + 1, second - first - 1), file.minor, 16) &&
           WholeNumber(text.substr(second + 1), file.inode);
}

}  // namespace

std::vector<int> LockingPids(const std::string& procLocks, const LockedFile& file) {
    std::vector<int> pids;
    std::istringstream lines(procLocks);
    std::string line;
    while (std::getline(lines, line)) {
        // "1: FLOCK  ADVISORY  WRITE 28737 fe:00:10953171 0 EOF"; a waiting
        // lock has "->" after the number, and holds nothing.
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        if (number.empty() || number.back() != ':' || (kind != "FLOCK" && kind != "OFDLCK")) continue;
        int holder = 0;
        LockedFile locked;
        if (!WholeNumber(pid, holder) || holder <= 0 || !ParseLockedFile(where, locked)) continue;
        if (locked.major != file.major || locked.minor != file.minor || locked.inode != file.inode) continue;
        if (std::find(pids.begin(), pids.end(), holder) == pids.end()) pids.push_back(holder);
    }
    return pids;
}

ProcessStat ParseProcessStat(const std::string& stat) {
    // "PID (COMM) STATE PPID PGRP SESSION TTY_NR ...": the command may hold
    // spaces and parentheses of its own, so the fields start after the last ')'.
    ProcessStat parsed;
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return parsed;
    std::istringstream fields(stat.substr(close + 1));
    std::string state, parent, group, session, terminal;
    fields >> state >> parent >> group >> session >> terminal;
    if (state.size() != 1 || !WholeNumber(terminal, parsed.terminal)) return parsed;
    parsed.state = state[0];
    parsed.read = true;
    return parsed;
}

bool ParseRealUid(const std::string& status, unsigned& uid) {
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        std::string real;
        fields >> real;
        return WholeNumber(real, uid);
    }
    return false;
}

LockHolder DataCommandOf(const std::string& cmdline) {
    // The first argument that is not an option names the command.
    std::size_t start = cmdline.find('\0');
    while (start != std::string::npos && start + 1 < cmdline.size()) {
        const std::size_t end = cmdline.find('\0', start + 1);
        const std::string argument = cmdline.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (!argument.empty() && argument[0] != '-') {
            if (argument == "import") return LockHolder::DataImport;
            if (argument == "check") return LockHolder::DataRepair;
            if (argument == "history") return LockHolder::DataForget;
            if (argument == "layout") return LockHolder::DataLayout;
            return LockHolder::Nobody;
        }
        start = end;
    }
    return LockHolder::Nobody;
}

}  // namespace vrt
