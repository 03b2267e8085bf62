#include "editor/OtherWindows.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/Failure.h"
#include "console/Keyboard.h"
#include "editor/PageInsertDelete.h"
#include "grid/GridDrawing.h"
#include "storage/journal/PageMoves.h"
#include "storage/locks/ChangeLock.h"
#include "storage/locks/LockHolding.h"

namespace vrt {

namespace {

// The others' entries since the last look: the page count, and the current
// page moved by their Insert and Delete. Only with the change lock held,
// when every change is whole.
PageMove TakeInOthers(PageFile& pageFile, EditorState& state) {
    const std::vector<JournalEntry> entries = EntriesFrom(pageFile.journal, state.journalSeen);
    state.journalSeen = pageFile.journal.length;
    const PageMove move = FollowPage(entries, state.currentPage);
    TakeCountFromFile(pageFile, state);
    return move;
}

void ShowDeletedHere(Console& console, const PageFile& pageFile, const PageMove& move) {
    ShowNote(console, DeletedPageWords(move, pageFile.rowCount, pageFile.columnCount));
}

// The page as the file holds it drawn where it differs from what is shown.
void ShowCurrentPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                     const EditorState& state, bool moved) {
    PageRecord read = page;
    ReadRecord(pageFile, state.currentPage, read);
    if (moved || read.rowCells != page.rowCells) {
        DrawPageGrid(console.screen, layout, state.shown, read, BlockOf(state));
    } else if (read.name != page.name || read.department != page.department) {
        DrawNameLine(console.screen, layout, read.name, read.department);
    }
    page = std::move(read);
}

void Watch(Console& console, const DatabaseLayout& layout, const PageFile& pageFile, EditorState& state) {
    state.watchedPages = pageFile.path;
    WatchFiles(console, {pageFile.path, layout.parameterFileName, JournalFileName(layout.parameterFileName)});
}

}  // namespace

void StartFollowing(Console& console, const DatabaseLayout& layout, const PageFile& pageFile, EditorState& state) {
    state.journalSeen = pageFile.journal.length;
    if (IsOpen(pageFile)) Watch(console, layout, pageFile, state);
}

OwnChange BeginOwnChange(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                    EditorState& state) {
    const FileResult begun = BeginPageChange(pageFile);
    if (!begun) {
        ShowWriteFailure(console, FailedFileName(pageFile), begun.error);
        return OwnChange::Failed;
    }
    const long long before = state.currentPage;
    const PageMove gone = TakeInOthers(pageFile, state);
    ShowCurrentPage(console, layout, pageFile, page, state, state.currentPage != before || gone.deleted);
    if (pageFile.path != state.watchedPages) Watch(console, layout, pageFile, state);
    if (!gone.deleted) return OwnChange::Go;
    ShowDeletedHere(console, pageFile, gone);
    return OwnChange::PageDeleted;
}

void EndOwnChange(PageFile& pageFile, EditorState& state) {
    // Every entry since the others' were taken in is this window's own.
    state.journalSeen = pageFile.journal.length;
    EndPageChange(pageFile);
}

bool FollowOtherWindows(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                        EditorState& state) {
    // Nothing is entered without the journal; one that is as long as this
    // window last saw it holds no change of another's.
    if (!IsOpen(pageFile) || !OpenIfMade(pageFile.journal)) return false;
    const int fd = pageFile.journal.fd;
    struct stat journal {};
    const bool grown = fstat(fd, &journal) != 0 || journal.st_size != state.journalSeen;
    if (!grown && !PageFileReplaced(pageFile)) return false;
    // Read with the lock shared, so that no change is seen half made and the
    // other windows' reading waits for none.
    const bool locked = TakeChangeReadLock(fd) == 0;
    const long long before = state.currentPage;
    PageMove gone;
    if (fstat(fd, &journal) == 0) {
        const std::vector<JournalEntry> entries =
            EntriesBetween(pageFile.journal, state.journalSeen, journal.st_size, &state.journalSeen);
        gone = FollowPage(entries, state.currentPage);
    }
    if (PageFileReplaced(pageFile)) ReopenPageFile(pageFile);
    TakeCountFromFile(pageFile, state);
    ShowCurrentPage(console, layout, pageFile, page, state, state.currentPage != before || gone.deleted);
    if (locked) DropChangeLock(fd);
    if (pageFile.path != state.watchedPages) Watch(console, layout, pageFile, state);
    if (gone.deleted) ShowDeletedHere(console, pageFile, gone);
    return gone.deleted;
}

bool ClaimPageNameLine(Console& console, PageFile& pageFile, EditorState& state) {
    // The claim is kept on the journal. Where none has been made yet, no
    // window has changed the database, and the first change makes it.
    Journal& journal = pageFile.journal;
    if (!OpenIfMade(journal) || !journal.writable) return true;
    int holderPid = 0;
    const NameLineClaim claim = ClaimNameLine(journal.fd, state.currentPage, holderPid);
    if (claim == NameLineClaim::Taken) state.nameLinePage = state.currentPage;
    if (claim != NameLineClaim::HeldElsewhere) return true;
    HolderProcess holder;
    const bool known = holderPid > 0 && ReadHolderProcess(holderPid, holder);
    const std::string who = !known ? "another window" : holder.login == LoginName(Source().uid) ? "you in another window" : holder.login;
    ShowNote(console, "Page " + std::to_string(state.currentPage) + "'s name line is being typed by " + who);
    return false;
}

void ReleasePageNameLine(PageFile& pageFile, EditorState& state) {
    if (pageFile.journal.fd >= 0 && state.nameLinePage != 0) ReleaseNameLine(pageFile.journal.fd, state.nameLinePage);
    state.nameLinePage = 0;
}

}  // namespace vrt
