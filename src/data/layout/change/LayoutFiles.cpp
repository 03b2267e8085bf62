#include "data/layout/change/LayoutFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "storage/FileCalls.h"
#include "storage/FileMoves.h"
#include "storage/FileWrites.h"
#include "storage/locks/FileLock.h"

namespace vrt {

namespace {

FileResult Returned(int value) { return value == 0 ? FileResult{} : FileResult{errno}; }

// Takes one step after another until one fails, keeping the file it failed
// on and why.
struct Steps {
    LayoutFiles& files;
    FileResult result;

    void Take(const std::string& fileName, const std::function<FileResult()>& step) {
        if (!result) return;
        result = step();
        if (!result) {
            files.failedOn = fileName;
            files.error = result.error;
        }
    }
};

// After the entry, a rename failed: the old pages come back at their name
// and the set goes, the new page file first, so that from the first step on
// the change can no longer be finished; once that is on disk, the change is
// entered as not made. Should a step fail, the entry stays the journal's
// last, and the next start finishes the change or undoes it as the files
// then stand.
Placing TakeBack(LayoutFiles& files, bool pagesRenamed) {
    const LayoutChangeSet& set = files.set;
    FileResult result = pagesRenamed ? RenameFile(set.kept, files.pageFile) : RemoveFile(set.pages);
    if (result) result = RemoveFile(set.layout);
    if (result && !pagesRenamed) result = RemoveFile(set.kept);
    if (result) result = SyncFolder();
    if (result) result = AppendCancel(files.journal, files.entry.seq);
    files.keptMade = false;
    return result ? Placing::TakenBack : Placing::Left;
}

}  // namespace

FileResult CreateLayoutFiles(LayoutFiles& files, const std::string& bytes, mode_t mode, mode_t pageMode) {
    Steps steps{files, {}};
    std::string layoutName;
    std::string pagesName;
    steps.Take(files.parameterFile, [&] {
        files.layoutFd = CreateTemporaryPart(NewLayoutPart, layoutName);
        if (files.layoutFd < 0) return FileResult{errno};
        files.set = LayoutChangeSetOf(layoutName);
        return WriteAllAt(files.layoutFd, bytes, 0);
    });
    steps.Take(files.parameterFile, [&] { return Returned(fchmod(files.layoutFd, mode)); });
    steps.Take(files.pageFile, [&] {
        files.pagesFd = CreateTemporarySibling(layoutName, NewPagesPart, pagesName);
        return files.pagesFd < 0 ? FileResult{errno} : Returned(fchmod(files.pagesFd, pageMode));
    });
    // Held until the change is made, so that once the new page file has
    // taken the old one's name no editor opens it before the new layout is
    // in place, and the next start leaves the change to this process. It is
    // the only open of a new file: nothing else can hold it.
    if (steps.result) TryLock(files.pagesFd, LockHolder::DataLayout);
    if (!steps.result) GiveUpLayoutFiles(files);
    return steps.result;
}

FileResult EnterLayoutChange(LayoutFiles& files, const JournalEntry& made) {
    Steps steps{files, {}};
    struct stat pages {};
    steps.Take(files.parameterFile, [&] { return Returned(Calls().fsync(files.layoutFd)); });
    steps.Take(files.pageFile, [&] { return Returned(Calls().fsync(files.pagesFd)); });
    steps.Take(files.pageFile, [&] { return Returned(fstat(files.pagesFd, &pages)); });
    steps.Take(files.pageFile, [&] {
        const FileResult linked = Returned(Calls().link(files.pageFile.c_str(), files.set.kept.c_str()));
        files.keptMade = static_cast<bool>(linked);
        return linked;
    });
    // The entry names files whose names are on disk.
    steps.Take(files.pageFile, SyncFolder);
    JournalEntry& entry = files.entry;
    entry = made;
    entry.kind = EntryKind::Layout;
    entry.detail = LayoutChanged;
    entry.parameterFile = files.parameterFile;
    entry.pageFile = files.pageFile;
    entry.tempName = files.set.pages;
    entry.device = static_cast<unsigned long long>(pages.st_dev);
    entry.inode = static_cast<unsigned long long>(pages.st_ino);
    // Held until the files are in place: a window that reads while the
    // change is made waits for it to end, and so sees both new files.
    bool begun = false;
    steps.Take(files.journal.fileName, [&] {
        begun = true;
        return BeginJournalChange(files.journal);
    });
    steps.Take(files.journal.fileName, [&] { return AppendEntry(files.journal, entry); });
    files.entered = static_cast<bool>(steps.result);
    if (!steps.result) {
        if (begun) EndJournalChange(files.journal);
        GiveUpLayoutFiles(files);
    }
    return steps.result;
}

Placing PutLayoutFilesInPlace(LayoutFiles& files) {
    Steps steps{files, {}};
    Placing placing = Placing::Done;
    steps.Take(files.pageFile, [&] { return RenameFile(files.set.pages, files.pageFile); });
    if (!steps.result) placing = TakeBack(files, false);
    steps.Take(files.parameterFile, [&] { return RenameFile(files.set.layout, files.parameterFile); });
    if (!steps.result && placing == Placing::Done) placing = TakeBack(files, true);
    steps.Take(files.parameterFile, SyncFolder);
    if (!steps.result && placing == Placing::Done) placing = Placing::Unsynced;
    EndJournalChange(files.journal);
    if (placing != Placing::Done) return placing;
    // Removed only once the folder's sync has held: until then a power cut
    // may bring the old names back, and the old pages with them.
    steps.Take(files.set.kept, [&] { return RemoveFile(files.set.kept); });
    files.keptMade = !steps.result;
    return steps.result ? Placing::Done : Placing::KeptLeft;
}

// Only what this process made: a name it found taken is another's.
void GiveUpLayoutFiles(LayoutFiles& files) {
    if (files.layoutFd >= 0) RemoveFile(files.set.layout);
    if (files.pagesFd >= 0) RemoveFile(files.set.pages);
    if (files.keptMade) RemoveFile(files.set.kept);
    files.keptMade = false;
}

void CloseLayoutFiles(LayoutFiles& files) {
    for (int* fd : {&files.layoutFd, &files.pagesFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    CloseJournal(files.journal);
}

}  // namespace vrt
