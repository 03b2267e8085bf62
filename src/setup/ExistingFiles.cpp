#include "setup/ExistingFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "storage/FileMoves.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageFile.h"
#include "storage/ParameterFile.h"
#include "storage/journal/Journal.h"
#include "storage/locks/EditLock.h"

namespace vrt {

namespace {

// The spelling found for name and its size; none unless it is a regular file.
std::optional<std::pair<std::string, long long>> RegularFile(const std::string& name) {
    std::optional<std::string> found = FindFileIgnoringCase(name);
    struct stat status {};
    if (!found || stat(found->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return std::pair{*found, static_cast<long long>(status.st_size)};
}

// The inode of what stands at name when it is to be set aside, to be put
// back should the new database fail; 0 for nothing, or for a folder, which
// stays where it is (the new page file, which cannot take its place, fails).
unsigned long long MovableInode(const std::string& name) {
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return 0;
    return static_cast<unsigned long long>(status.st_ino);
}

// The change as the journal keeps it, for the next start to finish or undo.
JournalEntry LayoutEntry(const DatabaseLayout& created, const std::string& parameterPath, const std::string& pagePath,
                         unsigned long long oldInode) {
    JournalEntry entry;
    entry.kind = EntryKind::Layout;
    entry.detail = FileHoldsData(parameterPath) || FileHoldsData(pagePath) ? LayoutOverwritten : LayoutCreated;
    entry.row = created.rowCount;
    entry.column = created.columnCount;
    DatabaseLayout old;
    old.parameterFileName = created.parameterFileName;
    const auto pages = RegularFile(pagePath);
    if (LoadParameterFile(old).empty() && !old.pageFileName.empty() && pages && pages->second > 0) {
        entry.oldPages = PageCount(pages->second, RecordLength(old.rowCount, old.columnCount));
    }
    entry.oldInode = oldInode;
    entry.parameterHash = HashBytes(EncodeParameterFile(created));
    entry.parameterFile = parameterPath;
    entry.pageFile = pagePath;
    return entry;
}

// One replacement under way: its journal, its entry, where the old pages are.
struct Replacement {
    Journal journal;
    JournalEntry entry;
    std::string pagePath;
    bool pagesAside = false;  // the old page file stands at entry.tempName
    bool emptyPages = false;  // the new empty page file stands at pagePath
};

// Takes back what was done before a step failed: the old page file comes
// back over the empty one, or the placeholder goes with the empty page file
// made where there was none, and once that is on disk the change is entered
// as not made. Should any of that fail, the entry stays the journal's last
// and the next start puts right what is left.
DatabaseReplacement TakeBack(Replacement& change, const std::string& fileName, int error) {
    const std::string& kept = change.entry.tempName;
    FileResult result;
    if (change.pagesAside) {
        result = RenameFile(kept, change.pagePath);
    } else {
        result = RemoveFile(kept);
        if (result && change.emptyPages) result = RemoveFile(change.pagePath);
    }
    if (result) result = SyncFolder();
    if (result) AppendCancel(change.journal, change.entry.seq);
    return {false, fileName, error};
}

// The steps once the entry is in, each undone by TakeBack should it fail.
DatabaseReplacement ReplaceEntered(Replacement& change, const DatabaseLayout& created) {
    const std::string& pagePath = change.pagePath;
    const std::string& kept = change.entry.tempName;
    if (change.entry.oldInode != 0) {
        if (FileResult moved = RenameFile(pagePath, kept); !moved) return TakeBack(change, pagePath, moved.error);
        change.pagesAside = true;
    }
    bool renamed = false;
    if (FileResult written = ReplaceFileAtomically(pagePath, "", &renamed); !written) {
        change.emptyPages = renamed;
        return TakeBack(change, pagePath, written.error);
    }
    change.emptyPages = true;
    if (FileResult written = WriteParameterFile(created, &renamed); !written) {
        if (!renamed) return TakeBack(change, change.entry.parameterFile, written.error);
        // The new database stands, but a power cut may yet bring the old
        // parameter file back: the old pages stay until a sync of the folder
        // has held, which the next start's recovery makes before it removes them.
        return {true, change.entry.parameterFile, written.error};
    }
    DatabaseReplacement replaced{true, "", 0};
    auto remove = [&replaced](const std::string& name) {
        if (FileResult removed = RemoveFile(name); !removed && replaced.error == 0) {
            replaced.fileName = name;
            replaced.error = removed.error;
        }
    };
    // Should this fail, the next start removes what is left.
    remove(kept);
    for (const std::string& spelling : EverySpelling(created.pageFileName)) {
        if (spelling != pagePath) remove(spelling);
    }
    return replaced;
}

}  // namespace

bool FileHoldsData(const std::string& name) {
    auto file = RegularFile(name);
    return file && file->second > 0;
}

void DeleteIfEmpty(const std::string& name) {
    if (auto file = RegularFile(name); file && file->second == 0) RemoveFile(file->first);
}

// The order keeps the old database whole until the new one is, and the
// journal's entry, made before anything is changed, lets the next start
// finish or undo what a crash cut off (storage/journal/Recovery.cpp). A
// placeholder, locked while the change is made, takes a temporary name
// before the entry names it; then the old page file goes aside under that
// name (a page file that may not be moved, such as another user's in a
// sticky folder, stops it all here), the empty page file takes its name, and
// only then the parameter file is replaced. A failure before that puts the
// old page file back, so the old parameter file never meets pages of another
// layout. The old pages (or the placeholder) and other spellings of the page
// file go once the new database is complete.
DatabaseReplacement ReplaceDatabaseFiles(const DatabaseLayout& created) {
    Replacement change;
    change.pagePath = ResolveFileName(created.pageFileName);
    if (FileResult opened = OpenJournal(change.journal, created.parameterFileName, true); !opened) {
        return {false, ResolveFileName(JournalFileName(created.parameterFileName)), opened.error};
    }
    change.entry = LayoutEntry(created, ResolveFileName(created.parameterFileName), change.pagePath,
                               MovableInode(change.pagePath));
    DatabaseReplacement replaced;
    const int placeholder = CreateTemporaryFile(change.entry.tempName);
    if (placeholder < 0) {
        replaced = {false, change.pagePath, errno};
    } else {
        // Held to the end: recovery leaves a change alone while it is made.
        LockOpenFile(placeholder);
        if (FileResult entered = AppendEntry(change.journal, change.entry); !entered) {
            RemoveFile(change.entry.tempName);
            replaced = {false, change.journal.fileName, entered.error};
        } else {
            replaced = ReplaceEntered(change, created);
        }
        close(placeholder);
    }
    CloseJournal(change.journal);
    return replaced;
}

}  // namespace vrt
