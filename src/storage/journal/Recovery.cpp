#include "storage/journal/Recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "storage/FileCalls.h"
#include "storage/FileMoves.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageFileEnd.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"
#include "storage/journal/ChangeWords.h"
#include "storage/journal/Journal.h"
#include "storage/journal/LayoutChangeFiles.h"
#include "storage/locks/EditLock.h"
#include "storage/locks/FileLock.h"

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

// The inode of what stands at name, as setup noted the old page file's: 0
// for nothing or a folder, which setup never moves.
unsigned long long InodeOf(const std::string& name) {
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return 0;
    return static_cast<unsigned long long>(status.st_ino);
}

struct Situation {
    std::string parameterFileName;
    JournalEntry entry;
    DatabaseLayout layout;  // the database's layout, for the words and the page file
    Recovery recovery;
};

void Fail(Recovery& recovery, const std::string& fileName, int error) {
    recovery.fileName = fileName;
    recovery.error = error;
}

void Fail(Situation& situation, const std::string& fileName, int error) { Fail(situation.recovery, fileName, error); }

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
    if (entry.kind == EntryKind::Mark) {
        offset += static_cast<long long>(entry.row - 1) * layout.columnCount + entry.column - 1;
    }
    if (entry.kind == EntryKind::Fields) offset += recordLength - NameWidth - DepartmentWidth;
    if (entry.page < 1 || entry.after.empty() || entry.before.size() != entry.after.size()) return Outcome::Settled;
    const std::string pagePath = ResolveFileName(layout.pageFileName);
    // Looked at first without the lock, as every load of the database does;
    // the lock is taken only for a change to make.
    for (const bool changing : {false, true}) {
        int error = 0;
        Descriptor page;
        page.fd = OpenRegularFile(pagePath, changing ? O_RDWR : O_RDONLY, error);
        if (page.fd < 0) return Outcome::Settled;
        if (changing && TryLock(page.fd, LockHolder::Editor) == LockState::HeldElsewhere) return Outcome::Settled;
        std::string bytes(entry.after.size(), '\0');
        std::size_t got = 0;
        ReadAllAt(page.fd, bytes, offset, got);
        if (bytes == entry.after) return Outcome::Settled;
        // A mark that is neither was changed since by something else.
        if (entry.kind == EntryKind::Mark && bytes != entry.before) return Outcome::Settled;
        if (mode == RecoveryMode::Report) return Outcome::Finish;
        if (!changing) continue;
        FileResult written = WriteAllAt(page.fd, entry.after, offset);
        if (written && Calls().fdatasync(page.fd) != 0) written = {errno};
        if (!written) Fail(situation, pagePath, written.error);
        return Outcome::Finish;
    }
    return Outcome::Finish;
}

// A record put at the page file's end or cut off it, in place: how far the
// file reached tells whether the change was made, and one cut off on the way
// is finished. Looked at first without the lock, as a mark is.
Outcome RecoverEndChange(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    const long long recordLength = RecordLength(situation.layout.rowCount, situation.layout.columnCount);
    const std::string pagePath = ResolveFileName(situation.layout.pageFileName);
    for (const bool changing : {false, true}) {
        int error = 0;
        Descriptor page;
        page.fd = OpenRegularFile(pagePath, changing ? O_RDWR : O_RDONLY, error);
        if (page.fd < 0) return Outcome::Settled;
        if (changing && TryLock(page.fd, LockHolder::Editor) == LockState::HeldElsewhere) return Outcome::Settled;
        if (StateOfEndChange(page.fd, entry, recordLength) != EndChange::CutOff) return Outcome::Settled;
        if (mode == RecoveryMode::Report) return Outcome::Finish;
        if (!changing) continue;
        if (FileResult finished = FinishEndChange(page.fd, entry, recordLength); !finished) {
            Fail(situation, pagePath, finished.error);
        }
        return Outcome::Finish;
    }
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
    // The temporary file's name was on disk before the entry was: without
    // it the rename was made, and the files were copied or moved since.
    if (!IsPlainFileName(entry.tempName) || !IsFile(entry.tempName, entry.device, entry.inode)) {
        return Outcome::Settled;
    }
    if (mode == RecoveryMode::Report) return Outcome::Undo;
    if (FileResult removed = RemoveFile(entry.tempName); !removed) Fail(situation, entry.tempName, removed.error);
    EnterCancel(situation);
    return Outcome::Undo;
}

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    if (DIR* folder = opendir(".")) {
        while (const dirent* item = readdir(folder)) names.emplace_back(item->d_name);
        closedir(folder);
    }
    return names;
}

// Whether the process that made the temporary file of that name has ended.
bool WriterEnded(const std::string& name) {
    const long writer = ReplacementWriter(name);
    return writer > 0 && kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
}

// The temporary files that the ended setup process of entry wrote the new
// parameter file into and never renamed: nothing is lost with them.
void RemoveNewParameterFiles(const JournalEntry& entry) {
    if (!WriterEnded(entry.tempName)) return;
    std::string bytes;
    for (const std::string& name : FolderNames()) {
        if (name != entry.tempName && ReplacementWriter(name) == ReplacementWriter(entry.tempName) &&
            ReadParameterBytes(name, bytes) && HashBytes(bytes) == entry.parameterHash) {
            RemoveFile(name);
        }
    }
}

// Setup's create or overwrite, made as setup/ExistingFiles.cpp makes it: an
// empty placeholder at tempName, the entry, the old page file (if any)
// renamed over the placeholder, an empty page file at its name, the new
// parameter file, then tempName removed. The new parameter file in place,
// with the old page file moved from its name, means the new database is
// complete: once the folder's sync has made that hold, what stands at
// tempName and the other spellings of the page file go. Before that the old
// database is put back: its pages come back from tempName over the empty
// page file, or the placeholder goes with an empty page file made where
// there was none, and so do parameter files written and never renamed.
Outcome SettleLayout(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    const bool named = IsPlainFileName(entry.tempName);
    const unsigned long long keptInode = named ? InodeOf(entry.tempName) : 0;
    const bool pagesKept = keptInode != 0 && keptInode == entry.oldInode;
    struct stat kept {};
    const bool placeholder =
        keptInode != 0 && !pagesKept && lstat(entry.tempName.c_str(), &kept) == 0 && S_ISREG(kept.st_mode) &&
        kept.st_size == 0;
    // Overwritten with the layout it had, the parameter file is the new one
    // from the start: then the old pages must have made way for the empty ones.
    const unsigned long long pageInode = InodeOf(entry.pageFile);
    const bool pagesInWay = entry.oldInode != 0 && (pageInode == entry.oldInode || (pagesKept && pageInode == 0));
    std::string parameterBytes;
    const bool isNew = !pagesInWay && ReadParameterBytes(entry.parameterFile, parameterBytes) &&
                       HashBytes(parameterBytes) == entry.parameterHash;
    if (isNew) {
        std::vector<std::string> leftOver;
        if (pagesKept || placeholder) leftOver.push_back(entry.tempName);
        for (const std::string& spelling : EverySpelling(entry.pageFile)) {
            if (spelling != entry.pageFile) leftOver.push_back(spelling);
        }
        if (leftOver.empty()) return Outcome::Settled;
        if (mode == RecoveryMode::Report) return Outcome::Finish;
        if (FileResult synced = SyncFolder(); !synced) {
            Fail(situation, entry.parameterFile, synced.error);
            return Outcome::Finish;
        }
        for (const std::string& name : leftOver) {
            if (FileResult removed = RemoveFile(name); !removed) Fail(situation, name, removed.error);
        }
        RemoveNewParameterFiles(entry);
        return Outcome::Finish;
    }
    if (mode == RecoveryMode::Report) return Outcome::Undo;
    FileResult result;
    std::string failedOn = entry.tempName;
    struct stat page {};
    if (pagesKept) {
        result = RenameFile(entry.tempName, entry.pageFile);
    } else {
        if (placeholder) result = RemoveFile(entry.tempName);
        if (result && entry.oldInode == 0 && lstat(entry.pageFile.c_str(), &page) == 0 && S_ISREG(page.st_mode) &&
            page.st_size == 0) {
            failedOn = entry.pageFile;
            result = RemoveFile(entry.pageFile);
        }
    }
    if (result) RemoveNewParameterFiles(entry);
    if (result) result = SyncFolder();
    if (!result) {
        Fail(situation, failedOn, result.error);
    } else {
        EnterCancel(situation);
    }
    return Outcome::Undo;
}

// While setup makes the change it holds the lock on the old page file,
// wherever that stands, and on the placeholder; an editor holds the page
// file's: while any is held, the change is not touched.
Outcome RecoverLayout(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    if (!IsPlainFileName(entry.parameterFile) || !IsPlainFileName(entry.pageFile)) return Outcome::Settled;
    DeletionLocks pageLocks;
    DeletionLocks keptLocks;
    Outcome outcome = Outcome::Settled;
    if (LockEverySpelling(entry.pageFile, pageLocks) &&
        (!IsPlainFileName(entry.tempName) || LockEverySpelling(entry.tempName, keptLocks))) {
        outcome = SettleLayout(situation, mode);
    }
    ReleaseLocks(keptLocks);
    ReleaseLocks(pageLocks);
    return outcome;
}

// A change of the layout that keeps the pages, made as
// data/layout/LayoutFiles.cpp makes it: the set's new parameter file and new
// page file written and on disk, the old page file's second name made, then
// the entry; then the new page file renamed to the page file's name, the new
// parameter file to its name, the folder synced and the second name
// removed. With both new files there, at their names or beside them, the
// change is finished. Without them (a failure after the entry put the old
// pages back) it is undone: the old pages come back from their second name,
// what is left of the set goes, and the change is entered as not made.
Outcome SettleLayoutChange(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    const LayoutChangeSet set = LayoutChangeSetOf(entry.tempName);
    const LayoutChangeState state = StateOfChange(entry);
    FileResult result;
    std::string failedOn;
    const auto step = [&](const std::string& name, const std::function<FileResult()>& call) {
        if (!result) return;
        failedOn = name;
        result = call();
    };
    if (CanFinish(state)) {
        if (!state.pagesAside && !state.layoutAside && !state.oldKept) return Outcome::Settled;
        if (mode == RecoveryMode::Report) return Outcome::Finish;
        if (state.pagesAside) step(set.pages, [&] { return RenameFile(set.pages, entry.pageFile); });
        if (state.layoutAside) step(set.layout, [&] { return RenameFile(set.layout, entry.parameterFile); });
        step(entry.parameterFile, SyncFolder);
        if (state.oldKept) step(set.kept, [&] { return RemoveFile(set.kept); });
        if (!result) Fail(situation, failedOn, result.error);
        return Outcome::Finish;
    }
    if (mode == RecoveryMode::Report) return Outcome::Undo;
    // The new parameter file without the new pages: no order of the steps leaves that.
    if (state.layoutNamed || (!state.oldNamed && !state.oldKept)) {
        Fail(situation, entry.pageFile, ENOENT);
        return Outcome::Undo;
    }
    if (!state.oldNamed) step(set.kept, [&] { return RenameFile(set.kept, entry.pageFile); });
    for (const std::string& part : {set.layout, set.pages, set.kept}) {
        struct stat status {};
        if (lstat(part.c_str(), &status) == 0) step(part, [&] { return RemoveFile(part); });
    }
    step(entry.pageFile, SyncFolder);
    if (!result) {
        Fail(situation, failedOn, result.error);
    } else {
        EnterCancel(situation);
    }
    return Outcome::Undo;
}

// While vrt-data makes the change it holds the lock on the old page file
// and on the new one; an editor holds the page file's: while any is held,
// the change is not touched.
Outcome RecoverLayoutChange(Situation& situation, RecoveryMode mode) {
    const JournalEntry& entry = situation.entry;
    const LayoutChangeSet set = LayoutChangeSetOf(entry.tempName);
    if (!IsPlainFileName(entry.parameterFile) || !IsPlainFileName(entry.pageFile) || set.layout.empty()) {
        return Outcome::Settled;
    }
    DeletionLocks pageLocks;
    DeletionLocks newLocks;
    Outcome outcome = Outcome::Settled;
    if (LockEverySpelling(entry.pageFile, pageLocks) && LockEverySpelling(set.pages, newLocks)) {
        outcome = SettleLayoutChange(situation, mode);
    }
    ReleaseLocks(newLocks);
    ReleaseLocks(pageLocks);
    return outcome;
}

std::string Sizes(int rows, int columns) { return std::to_string(rows) + " x " + std::to_string(columns); }

std::string Words(const Situation& situation) {
    const JournalEntry& entry = situation.entry;
    if (entry.kind == EntryKind::Fields) return "page " + std::to_string(entry.page) + "'s name line";
    if (entry.kind == EntryKind::Layout && entry.detail == LayoutChanged) {
        return "the layout change of " + entry.parameterFile + " to " + Sizes(entry.row, entry.column);
    }
    if (entry.kind == EntryKind::Layout) {
        return "setup's " + std::string(entry.detail == LayoutCreated ? "new database " : "overwrite of ") +
               entry.parameterFile;
    }
    return DescribeOnPage(entry, situation.layout);
}

// A temporary file that holds nothing, of a process that has ended, was cut
// off before anything went into it (setup's placeholder before its entry, a
// replacement before its first write): nothing is lost with it.
void RemoveEmptyLeftovers() {
    for (const std::string& name : FolderNames()) {
        struct stat status {};
        if (WriterEnded(name) && lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
            RemoveFile(name);
        }
    }
}

std::string VerbOf(RecoveryMode mode, bool done, bool finish) {
    if (mode == RecoveryMode::Report) return finish ? "is to be finished" : "is to be undone";
    if (done) return finish ? "was finished" : "was undone";
    return finish ? "could not be finished" : "could not be undone";
}

// last gets the journal's last entry (seq 0 for none).
Recovery RecoverLastChange(const std::string& parameterFileName, RecoveryMode mode, JournalEntry& last) {
    Situation situation;
    situation.parameterFileName = parameterFileName;
    Journal journal;
    if (!OpenJournal(journal, parameterFileName, false) || !IsOpen(journal)) return {};
    const bool found = LastEntry(journal, situation.entry);
    CloseJournal(journal);
    if (found) last = situation.entry;
    if (!found || situation.entry.kind == EntryKind::Cancel) return {};
    Outcome outcome = Outcome::Settled;
    if (situation.entry.kind == EntryKind::Layout && situation.entry.detail == LayoutChanged) {
        outcome = RecoverLayoutChange(situation, mode);
    } else if (situation.entry.kind == EntryKind::Layout) {
        outcome = RecoverLayout(situation, mode);
    } else {
        situation.layout.parameterFileName = parameterFileName;
        if (!LoadParameterFile(situation.layout).empty() || situation.layout.pageFileName.empty()) return {};
        const EntryKind kind = situation.entry.kind;
        const bool inPlace = kind == EntryKind::Mark || kind == EntryKind::Fields || kind == EntryKind::Record;
        outcome = inPlace                      ? RecoverInPlace(situation, mode)
                  : MadeAtEnd(situation.entry) ? RecoverEndChange(situation, mode)
                                               : RecoverReplacement(situation, mode);
    }
    Recovery& recovery = situation.recovery;
    if (outcome == Outcome::Settled) return recovery;
    recovery.needed = true;
    recovery.done = mode == RecoveryMode::Act && recovery.error == 0;
    const std::string verb = VerbOf(mode, recovery.done, outcome == Outcome::Finish);
    recovery.message = "A change cut off at " + ClockTime(situation.entry.time) + " " + verb + ": " + Words(situation);
    return recovery;
}

// The sets of a layout change of this database cut off before its entry
// went in: its old files are whole, and the set goes, as does every set
// that holds nothing any database needs. The set of the journal's last
// entry is that entry's to settle.
Recovery RecoverCutOffLayoutChanges(const std::string& parameterFileName, const JournalEntry& last,
                                    RecoveryMode mode) {
    const std::vector<LayoutChangeSet> sets = EndedLayoutChangeSets();
    if (sets.empty()) return {};
    DatabaseLayout layout;
    layout.parameterFileName = parameterFileName;
    LoadParameterFile(layout);
    const bool lastIsChange = last.kind == EntryKind::Layout && last.detail == LayoutChanged;
    const std::string settledByEntry = lastIsChange ? LayoutChangeSetOf(last.tempName).layout : "";
    Recovery recovery;
    long long cutAt = 0;
    for (const LayoutChangeSet& set : sets) {
        if (set.layout == settledByEntry) continue;
        const CutOffSet weighed = WeighCutOffSet(set, layout.pageFileName);
        if (weighed == CutOffSet::Elsewhere) continue;
        struct stat written {};
        if (weighed == CutOffSet::Here && !recovery.needed && lstat(set.layout.c_str(), &written) == 0) {
            recovery.needed = true;
            cutAt = written.st_mtim.tv_sec;
        }
        if (mode == RecoveryMode::Report) continue;
        // The new parameter file first, so that what a failure leaves is a
        // leftover of no change.
        for (const std::string& part : {set.layout, set.pages, set.kept}) {
            struct stat status {};
            if (lstat(part.c_str(), &status) != 0) continue;
            if (FileResult removed = RemoveFile(part); !removed && recovery.error == 0 && weighed == CutOffSet::Here) {
                Fail(recovery, part, removed.error);
            }
        }
    }
    if (!recovery.needed) return recovery;
    recovery.done = mode == RecoveryMode::Act && recovery.error == 0;
    recovery.message = "A change cut off at " + ClockTime(cutAt) + " " + VerbOf(mode, recovery.done, false) +
                       ": the layout change of " + parameterFileName;
    return recovery;
}

}  // namespace

Recovery RecoverDatabase(const std::string& parameterFileName, RecoveryMode mode) {
    JournalEntry last;
    Recovery recovery = RecoverLastChange(parameterFileName, mode, last);
    const Recovery cutOff = RecoverCutOffLayoutChanges(parameterFileName, last, mode);
    if (!recovery.needed) recovery = cutOff;
    if (mode == RecoveryMode::Act) RemoveEmptyLeftovers();
    return recovery;
}

}  // namespace vrt
