#include "data/LockRefusal.h"

#include "storage/FileLock.h"

namespace vrt {

std::string LockRefusal(const std::string& shownName, int fd) {
    // Nobody: the holder let go after the refusal, and can no longer be told.
    if (HeldBy(fd) == LockHolder::Editor) return shownName + " is being edited in vrt; leave the editor and try again";
    return shownName + " is being changed by another vrt-data; try again when it has ended";
}

}  // namespace vrt
