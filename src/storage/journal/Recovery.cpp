#include "storage/journal/Recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/EditLock.h"
#include "storage/FileCalls.h"
#include "storage/FileLock.h"
#include "storage/FileMoves.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"
#include "storage/journal/ChangeWords.h"
#include "storage/journal/Journal.h"

namespace vrt {

namespace {

enum class Outcome { Settled, Finish, Undo };

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Whether the file at name is the one with that device and inode.
bool IsFile(const std::string& name, unsigned long long device, unsigned long long inode) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 && static_cast<unsigned long long>(status.st_dev) == device &&
           static_cast<unsigned long long>(status.st_ino) == inode;
}

unsigned long long InodeOf(const std::string& name) {
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    return static_cast<unsigned long long>(status.st_ino);
}

bool ReadWholeFile(const std::string& name, std::string& bytes) {
    int error = 0;
    Descriptor file;
    file.fd = OpenRegularFile(name, O_RDONLY, error);
    if (file.fd < 0) return false;
    struct stat status {};
    if (fstat(file.fd, &status) != 0) return false;
    bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    return ReadAllAt(file.fd, bytes, 0, got) && got == bytes.size();
}

struct Situation {
    std::string parameterFileName;
    JournalEntry entry;
    DatabaseLayout layout;  // the database's layout, for the words and the page file
    Recovery recovery;
};

void Fail(Situation& situation, const std::string& fileName, int error) {
    situation.recovery.fileName = fileName;
    situation.recovery.error = error;
}

// The cut-off change is taken as undone in the journal, so that it is not
// looked at again.
bool EnterCancel(Situation& situation) {
    Journal journal;
    const FileResult opened = OpenJournal(journal, situation.parameterFileName, true);
    if (!opened) {
        Fail(situation, JournalFileName(situation.parameterFileName), opened.error);
        return false;
    }
    JournalEntry cancel;
    cancel.kind = EntryKind::Cancel;
    cancel.target = situation.entry.seq;
    const FileResult entered = AppendEntry(journal, cancel);
    CloseJournal(journal);
    if (!entered) Fail(situation, journal.fileName, entered.error);
    return static_cast<bool>(entered);
}

// A mark or a name line: the entry's bytes at their place in the page file
// tell whether the write was made; one not made, or made in part, is made.
Outcome RecoverInPlace(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    const DatabaseLayout& layout = situation.layout;
    const long long recordLength = RecordLength(layout.rowCount, layout.columnCount);
    long long offset = (entry.page - 1) * recordLength;
    if (entry.kind == EntryKind::Mark) offset += static_cast<long long>(entry.row - 1) * layout.columnCount + entry.column - 1;
    if (entry.kind == EntryKind::Fields) offset += recordLength - NameWidth - DepartmentWidth;
    if (entry.page < 1 || entry.after.empty() || entry.before.size() != entry.after.size()) return Outcome::Settled;
    const std::string pagePath = ResolveFileName(layout.pageFileName);
    int error = 0;
    Descriptor page;
    page.fd = OpenRegularFile(pagePath, mode == RecoveryMode::Act ? O_RDWR : O_RDONLY, error);
    if (page.fd < 0) return Outcome::Settled;
    if (mode == RecoveryMode::Act && TryLock(page.fd, LockHolder::Editor) == LockState::HeldElsewhere) {
        return Outcome::Settled;
    }
    std::string bytes(entry.after.size(), '\0');
    std::size_t got = 0;
    ReadAllAt(page.fd, bytes, offset, got);
    if (bytes == entry.after) return Outcome::Settled;
    // A mark that is neither was changed since by something else.
    if (entry.kind == EntryKind::Mark && bytes != entry.before) return Outcome::Settled;
    if (mode == RecoveryMode::Report) return Outcome::Finish;
    FileResult written = WriteAllAt(page.fd, entry.after, offset);
    if (written && Calls().fdatasync(page.fd) != 0) written = {errno};
    if (!written) Fail(situation, pagePath, written.error);
    return Outcome::Finish;
}

// A page file replaced by a rename: the new file's inode tells whether the
// rename was made. One not made is undone: the temporary file goes.
Outcome RecoverReplacement(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    const std::string pagePath = ResolveFileName(situation.layout.pageFileName);
    int error = 0;
    Descriptor page;
    page.fd = OpenRegularFile(pagePath, O_RDONLY, error);
    if (page.fd >= 0 && mode == RecoveryMode::Act && TryLock(page.fd, LockHolder::Editor) == LockState::HeldElsewhere) {
        return Outcome::Settled;
    }
    if (IsFile(pagePath, entry.device, entry.inode)) return Outcome::Settled;
    if (mode == RecoveryMode::Report) return Outcome::Undo;
    if (IsPlainFileName(entry.tempName) && IsFile(entry.tempName, entry.device, entry.inode)) {
        if (FileResult removed = RemoveFile(entry.tempName); !removed) Fail(situation, entry.tempName, removed.error);
    }
    EnterCancel(situation);
    return Outcome::Undo;
}

// Setup's create or overwrite: the new parameter file in place means the new
// database is complete, and only the old pages set aside are left to go.
// Before that the old database is put back: its pages come back from where
// they were set aside, over the empty page file.
Outcome RecoverLayout(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    if (!IsPlainFileName(entry.parameterFile) || !IsPlainFileName(entry.pageFile)) return Outcome::Settled;
    DeletionLocks locks;
    if (!LockEverySpelling(entry.pageFile, locks)) return Outcome::Settled;
    const std::string parameterPath = ResolveFileName(entry.parameterFile);
    const std::string pagePath = ResolveFileName(entry.pageFile);
    const bool setAside = IsPlainFileName(entry.tempName) && InodeOf(entry.tempName) != 0;
    std::string parameterBytes;
    const bool isNew = ReadWholeFile(parameterPath, parameterBytes) && HashBytes(parameterBytes) == entry.parameterHash;
    Outcome outcome = Outcome::Settled;
    if (isNew) {
        if (!setAside) return Outcome::Settled;
        outcome = Outcome::Finish;
        if (mode == RecoveryMode::Act) {
            if (FileResult removed = RemoveFile(entry.tempName); !removed) Fail(situation, entry.tempName, removed.error);
        }
    } else {
        outcome = Outcome::Undo;
        if (mode == RecoveryMode::Act) {
            FileResult result;
            if (setAside && entry.oldInode != 0 && InodeOf(entry.tempName) == entry.oldInode) {
                result = RenameFile(entry.tempName, pagePath);
            } else if (setAside) {
                result = RemoveFile(entry.tempName);
            }
            if (result) result = SyncFolder();
            if (!result) {
                Fail(situation, setAside ? entry.tempName : pagePath, result.error);
            } else {
                EnterCancel(situation);
            }
        }
    }
    ReleaseLocks(locks);
    return outcome;
}

std::string Words(const Situation& situation) {
    const JournalEntry& entry = situation.entry;
    if (entry.kind == EntryKind::Fields) return "page " + std::to_string(entry.page) + "'s name line";
    if (entry.kind == EntryKind::Layout) {
        return "setup's " + std::string(entry.detail == LayoutCreated ? "new database " : "overwrite of ") +
               entry.parameterFile;
    }
    return DescribeOnPage(entry, situation.layout);
}

}  // namespace

Recovery RecoverDatabase(const std::string& parameterFileName, RecoveryMode mode) {
    Situation situation;
    situation.parameterFileName = parameterFileName;
    Journal journal;
    if (!OpenJournal(journal, parameterFileName, false) || !IsOpen(journal)) return {};
    const bool found = LastEntry(journal, situation.entry);
    CloseJournal(journal);
    if (!found || situation.entry.kind == EntryKind::Cancel) return {};
    Outcome outcome = Outcome::Settled;
    if (situation.entry.kind == EntryKind::Layout) {
        outcome = RecoverLayout(situation, mode);
    } else {
        situation.layout.parameterFileName = parameterFileName;
        if (!LoadParameterFile(situation.layout).empty() || situation.layout.pageFileName.empty()) return {};
        const EntryKind kind = situation.entry.kind;
        const bool inPlace = kind == EntryKind::Mark || kind == EntryKind::Fields || kind == EntryKind::Record;
        outcome = inPlace ? RecoverInPlace(situation, mode) : RecoverReplacement(situation, mode);
    }
    Recovery& recovery = situation.recovery;
    if (outcome == Outcome::Settled) return recovery;
    recovery.needed = true;
    recovery.done = mode == RecoveryMode::Act && recovery.error == 0;
    const bool finish = outcome == Outcome::Finish;
    const std::string verb = mode == RecoveryMode::Act ? (finish ? "was finished" : "was undone")
                                                       : (finish ? "is to be finished" : "is to be undone");
    recovery.message = "A change cut off at " + ClockTime(situation.entry.time) + " " + verb + ": " + Words(situation);
    return recovery;
}

}  // namespace vrt
