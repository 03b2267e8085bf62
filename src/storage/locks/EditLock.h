#pragma once
// The editor's claim on its page file, so that setup never deletes a page
// file that is being edited and vrt-data never replaces one. Editors share
// the claim, so several windows may edit one database at once; vrt-data
// takes it alone while it replaces a page file. The lock is FileLock's; the
// viewer takes none.

#include <string>
#include <vector>

#include "storage/PageFile.h"
#include "storage/locks/FileLock.h"
#include "storage/locks/LockHolding.h"

namespace vrt {

// Takes the lock on the open page file without waiting; false when another
// open of the file holds it. Where the file system keeps no locks, or the
// file is not open, there is nothing to claim and the result is true. The
// file may have been deleted or replaced under its name between the open and
// the lock (by setup creating its database anew); then the file now at the
// name is opened, created when missing, and locked instead.
bool LockForEditing(PageFile& file, LockHolder self = LockHolder::Editor, LockMode mode = LockMode::Exclusive);

// Takes the same lock on a descriptor of the page file, without waiting;
// false when another open of the file holds it, true where the file system
// keeps no locks.
bool LockOpenFile(int fd, LockHolder self = LockHolder::Editor);

// The locks that setup holds on a page file while it deletes it.
struct DeletionLocks {
    std::vector<int> fds;
    LockHolding refusedBy;  // who held the spelling that refused the last try
};

// Takes the lock on every spelling of name (found without regard to letter
// case), without waiting. False, holding none, when another program holds
// one of them; then locks.refusedBy names its holders.
bool LockEverySpelling(const std::string& name, DeletionLocks& locks);
void ReleaseLocks(DeletionLocks& locks);

}  // namespace vrt
