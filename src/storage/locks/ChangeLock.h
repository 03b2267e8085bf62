#pragma once
// The locks that let several editors change one database at once, kept on
// its journal, the one file of a database that is never replaced while it is
// being edited. Each change, with its journal entry, is made while the change
// lock is held, one change at a time: so a change is made to the file that
// holds every change before it, in the order of their entries, and one that
// replaces the page file copies every change made before it. A page's name
// line has a lock of its own, so that two windows never type it at once.

namespace vrt {

// Waits until no other window is in the middle of a change, then holds the
// lock: 0, or why it could not be had (the file system keeps no locks, or
// fd is not open for writing).
int TakeChangeLock(int fd);
// A window that only reads takes the lock shared: it waits for a change in
// the middle to end, and keeps the next from beginning while it reads.
int TakeChangeReadLock(int fd);
void DropChangeLock(int fd);

enum class NameLineClaim { Taken, HeldElsewhere, NotKept };

// Takes the lock on the name line of page without waiting. It is a lock of
// this process, so that the holder can be named: holderPid gets the process
// that holds it when it is held elsewhere. Every other descriptor of the
// file this process opens and closes while it holds the lock would drop it,
// so the name line is held only while nothing else opens the journal.
NameLineClaim ClaimNameLine(int fd, long long page, int& holderPid);
void ReleaseNameLine(int fd, long long page);

}  // namespace vrt
