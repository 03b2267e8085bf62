#pragma once
// Reading what the system tells of locks and processes: the text of
// /proc/locks and of a process's stat, status and cmdline files. Every
// reading takes the text as it is and makes nothing of what it cannot read.

#include <string>
#include <vector>

#include "storage/locks/FileLock.h"

namespace vrt {

// A file as /proc/locks names it: its file system's device numbers and its
// inode.
struct LockedFile {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
};

// The processes holding flock or open-file-description locks on the file,
// each once, in the order of the lines. Waiting locks, other kinds of lock,
// other files' lines, malformed lines and the pid -1 that some systems show
// for open-file-description locks are left out.
std::vector<int> LockingPids(const std::string& procLocks, const LockedFile& file);

// What a process's stat line tells: its state letter and the device number
// of its controlling terminal, 0 for none.
struct ProcessStat {
    bool read = false;
    char state = 0;
    long long terminal = 0;
};
ProcessStat ParseProcessStat(const std::string& stat);

// The real user id on the Uid: line of a process's status; false when there
// is none.
bool ParseRealUid(const std::string& status, unsigned& uid);

// The command a vrt-data holder runs, from its NUL-separated arguments:
// import, check or history; Nobody for anything else.
LockHolder DataCommandOf(const std::string& cmdline);

}  // namespace vrt
