#pragma once
// The editor's claim on its page file, so that two windows never edit one
// database at once and setup never deletes a page file that is being edited.
//
// The claim is an exclusive flock(2) lock on the page file's descriptor. It
// belongs to the open file description, not to the process: another open of
// the file, in this process or in another, cannot take it while the first is
// open, and closing some other descriptor of the file leaves it in place
// (a POSIX record lock would be dropped then, and would not keep two opens
// in one process apart). It can be taken on a file opened for reading only,
// and the system drops it when the descriptor is closed, which happens too
// when the process ends, however it ends. The viewer takes none.

#include <string>
#include <vector>

#include "storage/PageFile.h"

namespace vrt {

// Takes the lock on the open page file without waiting; false when another
// open of the file holds it. Where the file system keeps no locks, or the
// file is not open, there is nothing to claim and the result is true. The
// file may have been deleted or replaced under its name between the open and
// the lock (by setup creating its database anew); then the file now at the
// name is opened, created when missing, and locked instead.
bool LockForEditing(PageFile& file);

// Takes the same lock on a descriptor of the page file, without waiting;
// false when another open of the file holds it, true where the file system
// keeps no locks.
bool LockOpenFile(int fd);

// The locks that setup holds on a page file while it deletes it.
struct DeletionLocks {
    std::vector<int> fds;
};

// Takes the lock on every spelling of name (found without regard to letter
// case), without waiting. False, holding none, when one of them is being
// edited.
bool LockEverySpelling(const std::string& name, DeletionLocks& locks);
void ReleaseLocks(DeletionLocks& locks);

}  // namespace vrt
