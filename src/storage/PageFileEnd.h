#pragma once
// A record put after the page file's last one, or the last record cut off,
// made in place: the file is neither copied nor renamed, so the change
// costs one record however many pages there are, and needs no more free
// space than one record. F2, Delete of the last page, and the undo and redo
// of either are made so.
//
// The journal's entry is an Insert or a Delete as any other, read as one by
// everything that follows page moves, the history and the undo; it names no
// temporary file, and its device and inode are the page file's own. It goes
// in before the file is touched. An append then reserves the record
// (fallocate), writes it and syncs; a cut shortens the file and syncs. A call
// that fails puts the file back as it was and enters the change as not made.
// A change cut off by a kill or a power cut is found from its entry, the
// journal's last, by the next start or the next change of another window,
// and finished: the record written whole (a reservation leaves zeros, which
// would count as a page), the file cut where the record began. So once the
// entry has been looked at the file is the old one or the old one with the
// change whole, never with a part record counted as a page.

#include <string>

#include "storage/FileResult.h"
#include "storage/PageFile.h"
#include "storage/journal/JournalEntry.h"

namespace vrt {

// Whether the entry is of a change made in place at the page file's end.
bool MadeAtEnd(const JournalEntry& entry);

// Puts bytes in as record n at the file's end: the file's bytes before
// record n stay, zeros where it holds none, and the file ends after the
// record. For F2 (n one past the page count) and for a deleted record
// brought back where the file ends; entry gets its Insert entry.
FileResult AppendAtEnd(PageFile& file, long long n, const std::string& bytes, JournalEntry& entry);
// Cuts the file off where record n starts; for a record n that reaches the
// file's end, whole or in part. entry gets its Delete entry.
FileResult CutAtEnd(PageFile& file, long long n, JournalEntry& entry);

enum class EndChange {
    Whole,      // made, or nothing to make
    CutOff,     // the file is the old one or between it and the new one
    Elsewhere,  // the file is no longer the one the change was made to
};

// How far the change of an entry made at the end reached in the page file
// open as fd, of records of recordLength.
EndChange StateOfEndChange(int fd, const JournalEntry& entry, long long recordLength);
// Makes a change found CutOff whole and brings it to disk. A reservation
// refused leaves the file as long as it was found.
FileResult FinishEndChange(int fd, const JournalEntry& entry, long long recordLength);

}  // namespace vrt
