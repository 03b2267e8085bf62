#pragma once
// Who holds the lock on a page file: the processes that the system lists as
// holding locks on the file, by user, command and state, so that a refusal
// can name them.

#include <string>
#include <vector>

#include "storage/locks/FileLock.h"

namespace vrt {

struct HolderProcess {
    int pid = 0;
    std::string login;    // its real user's login name, or the user id where there is none
    std::string command;  // its command name, as the system keeps it
    LockHolder kind = LockHolder::Nobody;  // the vrt-data command it runs; Nobody for any other program
    bool stopped = false;
    // Run by this user on this process's controlling terminal. A process
    // without a terminal is on no one's, so it is never on ours.
    bool here = false;
};

struct LockHolding {
    LockHolder kind = LockHolder::Nobody;  // as the file's mark tells
    // Those still running once the system's list of locks was read; none
    // where it could not be read.
    std::vector<HolderProcess> processes;
};

// A login name for the user id: the user id itself where there is none.
// Printable ASCII only.
std::string LoginName(unsigned uid);
// What the system tells of process pid; false when it has ended.
bool ReadHolderProcess(int pid, HolderProcess& holder);

// Who holds locks on the file open as fd. Login names and commands hold
// printable ASCII only.
LockHolding HoldingOf(int fd);

}  // namespace vrt
