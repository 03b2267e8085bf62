#pragma once
#include <string>

#include "storage/FileResult.h"
#include "storage/PageRecord.h"
#include "storage/journal/Journal.h"
#include "storage/locks/FileLock.h"

namespace vrt {

// How a page file is opened: the editor's way creates it when missing and
// writes; the viewer's only reads, and a missing file is one without pages.
enum class PageAccess { Edit, View };

// The page file open for record access. Records are numbered from 1; record
// n starts at byte (n - 1) * recordLength.
struct PageFile {
    int fd = -1;
    std::string fileName;  // as the parameter file names it
    std::string path;      // the spelling opened
    long long recordLength = 0;
    int rowCount = 0;
    int columnCount = 0;
    PageAccess access = PageAccess::Edit;
    int writeError = 0;  // why the file is open for reading only, if it is
    LockHolder lockHolder = LockHolder::Nobody;  // the lock this open holds
    LockMode lockMode = LockMode::Exclusive;
    // Where the changes below are entered before they are made; while it is
    // not open they are made without an entry.
    Journal journal;
    bool journalFailed = false;  // the last change failed on its journal entry
};

// The file that the last change that failed could not write: the page file,
// or its journal.
const std::string& FailedFileName(const PageFile& file);

// What a change is to the journal: a change of its own, or the undo or redo
// of the change target.
struct ChangeTag {
    EntryRole role = EntryRole::Change;
    long long target = 0;
};

// Opens the file (found without regard to letter case), never through a
// link and only as a regular file. For editing it is created as a new file
// when missing; one that cannot be opened for writing is opened for reading
// only, so its pages can still be shown: the result then says why, and so
// does every write. A link or anything but a regular file is not opened:
// the result is ELOOP or NotRegularFile.
FileResult OpenPageFile(PageFile& file, const std::string& name, int rowCount, int columnCount,
                        PageAccess access = PageAccess::Edit);
void ClosePageFile(PageFile& file);
bool IsOpen(const PageFile& file);
// Whether the name now leads to another file than the one open (replaced by
// a rename, deleted, or made where there was none).
bool PageFileReplaced(const PageFile& file);
// A change of the file is made between these two calls, one change of the
// database at a time however many windows edit it (the journal's change
// lock): the first also takes in the others' entries, and opens the page
// file again where another window has replaced it, so that the change is
// made to the file that holds every change before it. The change calls
// below make these calls themselves; they nest.
FileResult BeginPageChange(PageFile& file);
void EndPageChange(PageFile& file);
// The file now at the name opened in place of the open one, with the same
// lock, the journal kept: a file of another window's Insert or Delete.
FileResult ReopenPageFile(PageFile& file);
// Reads record n into page; bytes the file does not hold read as 0. Returns
// whether a whole record was read.
bool ReadRecord(PageFile& file, long long n, PageRecord& page);
// Writes page as record n, lengthening the file when needed. SyncPageFile
// then puts what was written on disk, once for all the writes of one change.
FileResult WriteRecord(PageFile& file, long long n, const PageRecord& page);
FileResult SyncPageFile(PageFile& file);
// A change of record n to page: what differs from the record on disk (one
// cell, the name and department, or else the record) is entered in the
// journal first, then written (the bytes from the first that differs to the
// last; the whole record where the file does not hold it whole) and put on
// disk. entry, when
// given, gets the journal's entry (seq 0 when nothing differed).
FileResult WritePageChange(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag = {},
                           JournalEntry* entry = nullptr);
// Insert and Delete: a new page file is written beside the old one, holding
// the old records with page n taken out or page put in before it, brought to
// disk and renamed over the old one, so that whatever fails and whenever the
// program ends the file is the old one or the whole new one. The lock goes to
// the new file before the rename, so a second program never finds the name
// unlocked. On success file is the new file; on failure it is the old one,
// unchanged.
//
// The journal's entry goes in once the new file is on disk, before the rename.
//
// At the file's end the change is made in place instead (PageFileEnd.h),
// with the same bytes as a copy would hold and the same guarantee: a record
// put after the last page or where the file ends, and the last record cut
// off.
//
// InsertRecord makes PageCount + 1 whole records: those before n, page, then
// the rest, each as ReadRecord gives it (so a page never written is zeros).
FileResult InsertRecord(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag = {},
                        JournalEntry* entry = nullptr);
// RestoreRecord puts a deleted record back as record n, the file's bytes
// before and after it kept as they are: the inverse of DeleteRecord, for
// undo, where a record n at the file's end is written after its last byte.
FileResult RestoreRecord(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                         JournalEntry* entry = nullptr);
// DeleteRecord shortens the file by record n. A record n that the file does
// not hold whole (a part record at its end, or none) is cut off with what
// follows; with nothing of it in the file, nothing changes.
FileResult DeleteRecord(PageFile& file, long long n, const ChangeTag& tag = {}, JournalEntry* entry = nullptr);
long long FileLength(const PageFile& file);
// The file length divided by the record length, rounded half to even, and 1
// when that gives 0.
long long PageCount(long long fileLength, long long recordLength);
// The pages of the open file, counted so.
long long PageCount(const PageFile& file);

}  // namespace vrt
