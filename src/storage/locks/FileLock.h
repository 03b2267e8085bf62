#pragma once
// The lock that keeps whatever replaces a whole page file off one that is
// being edited: a flock(2) on the file's descriptor, which editors share. It
// belongs to the open file description, not to the process: another open of
// the file, in this process or in another, cannot take it exclusively while
// the first holds it, and closing some other descriptor of the file leaves
// it in place (a POSIX record lock would be dropped then). It can be taken
// on a file opened for reading only, and the system drops it when the
// descriptor is closed, however the process ends.
//
// Beside it the holder keeps a shared open-file-description lock on one byte
// that says who it is, so that a refused program can name it.

namespace vrt {

// The page editor, or the vrt-data command that writes the database. Each
// value is also the byte its mark is kept on.
enum class LockHolder { Nobody = 0, Editor = 1, DataImport = 2, DataRepair = 3, DataForget = 4, DataLayout = 5 };

enum class LockState { Taken, HeldElsewhere, NotKept };

// Editors share the lock, so that several can have one database open at
// once; whatever replaces the whole database takes it alone.
enum class LockMode { Exclusive, Shared };

// Takes the lock for holder without waiting. NotKept where the file system
// keeps no locks.
LockState TryLock(int fd, LockHolder holder, LockMode mode = LockMode::Exclusive);
// Who holds the lock on the file open as fd, as far as its mark tells:
// Nobody when no mark is held by another open of the file.
LockHolder HeldBy(int fd);

}  // namespace vrt
