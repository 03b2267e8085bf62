// The page file's changes made one at a time among the windows that edit
// one database: the change lock, taking in another window's new page file,
// and settling a change that a window killed in the middle of it left.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileCalls.h"
#include "storage/FileMoves.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageFile.h"
#include "storage/PageFileEnd.h"
#include "storage/RegularFiles.h"

namespace vrt {

namespace {

// A mark or a name line whose window was killed after its entry went in: the
// bytes not yet in place are written, as the next start would write them.
// A mark that is neither its old nor its new byte was changed since.
FileResult FinishInPlace(PageFile& file, const JournalEntry& entry) {
    if (entry.page < 1 || entry.after.empty() || entry.before.size() != entry.after.size()) return {};
    long long offset = (entry.page - 1) * file.recordLength;
    if (entry.kind == EntryKind::Mark) {
        offset += static_cast<long long>(entry.row - 1) * file.columnCount + entry.column - 1;
    }
    if (entry.kind == EntryKind::Fields) offset += file.recordLength - NameWidth - DepartmentWidth;
    std::string bytes(entry.after.size(), '\0');
    std::size_t got = 0;
    ReadAllAt(file.fd, bytes, offset, got);
    if (bytes == entry.after || (entry.kind == EntryKind::Mark && bytes != entry.before)) return {};
    if (FileResult written = WriteAllAt(file.fd, entry.after, offset); !written) return written;
    return SyncPageFile(file);
}

// An Insert or a Delete whose window was killed before its rename: the new
// file, still at its temporary name, goes, and the change is entered as not
// made.
FileResult UndoCutOffReplacement(PageFile& file, const JournalEntry& entry) {
    struct stat opened {}, kept {};
    if (fstat(file.fd, &opened) != 0) return {errno};
    const bool renamed = static_cast<unsigned long long>(opened.st_dev) == entry.device &&
                         static_cast<unsigned long long>(opened.st_ino) == entry.inode;
    if (renamed || !IsPlainFileName(entry.tempName) || lstat(entry.tempName.c_str(), &kept) != 0 ||
        static_cast<unsigned long long>(kept.st_ino) != entry.inode) {
        return {};
    }
    RemoveFile(entry.tempName);
    return AppendCancel(file.journal, entry.seq);
}

// A record put at the file's end or cut off it, in place, whose window was
// killed after its entry went in: the change is made whole.
FileResult FinishCutOffEnd(PageFile& file, const JournalEntry& entry) {
    if (StateOfEndChange(file.fd, entry, file.recordLength) != EndChange::CutOff) return {};
    return FinishEndChange(file.fd, entry, file.recordLength);
}

// With the change lock held every change is whole but one whose window was
// killed in the middle of it: that can only be the last.
FileResult SettleCutOff(PageFile& file) {
    JournalEntry last;
    if (!LastEntry(file.journal, last)) return {};
    switch (last.kind) {
    case EntryKind::Mark:
    case EntryKind::Fields:
    case EntryKind::Record: return FinishInPlace(file, last);
    case EntryKind::Insert:
    case EntryKind::Delete: return MadeAtEnd(last) ? FinishCutOffEnd(file, last) : UndoCutOffReplacement(file, last);
    default: return {};
    }
}

}  // namespace

FileResult BeginPageChange(PageFile& file) {
    if (file.fd < 0) return {EBADF};
    if (!IsOpen(file.journal)) return {};
    if (FileResult begun = BeginJournalChange(file.journal); !begun) {
        file.journalFailed = true;
        return begun;
    }
    if (file.journal.changeDepth > 1 || file.access != PageAccess::Edit) return {};
    if (PageFileReplaced(file)) {
        if (FileResult reopened = ReopenPageFile(file); !reopened) return reopened;
    }
    // The last change, of a window since killed, may have been cut off:
    // looked at on the first change and whenever another window appended.
    if (file.journal.length == file.journal.settledLength) return {};
    const FileResult settled = SettleCutOff(file);
    if (settled) file.journal.settledLength = file.journal.length;
    return settled;
}

void EndPageChange(PageFile& file) {
    if (!IsOpen(file.journal)) return;
    // This window's own change ended, whole or entered as not made.
    if (file.journal.changeDepth == 1 && file.journal.settledLength >= 0) file.journal.settledLength = file.journal.length;
    EndJournalChange(file.journal);
}

FileResult ReopenPageFile(PageFile& file) {
    if (!IsPlainFileName(file.fileName)) return {EINVAL};
    const std::string path = ResolveFileName(file.fileName);
    int error = 0;
    const int fd = OpenRegularFile(path, file.writeError == 0 ? O_RDWR : O_RDONLY, error);
    if (fd < 0) return {error};
    // The open file's lock goes to the new one, or it is not taken: a file
    // left unlocked could be replaced whole under this window.
    if (file.lockHolder != LockHolder::Nobody) {
        const LockState state = TryLock(fd, file.lockHolder, file.lockMode);
        if (state != LockState::Taken) {
            close(fd);
            return {state == LockState::HeldElsewhere ? EWOULDBLOCK : ENOLCK};
        }
    }
    close(file.fd);
    file.fd = fd;
    file.path = path;
    return {};
}

}  // namespace vrt
