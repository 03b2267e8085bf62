#pragma once
// The files of a layout change, made and put in place in the order that the
// next start can settle wherever the change is cut off
// (storage/journal/LayoutChangeFiles.h, Recovery.cpp): the new parameter
// file written and on disk first, then the new page file, both of one set
// of temporary files beside the old ones; a second name of the old page
// file; the journal's entry; then the new page file renamed over the old
// one and the new parameter file over the old one, the folder synced, and
// the second name removed.

#include <sys/types.h>

#include <string>

#include "storage/FileResult.h"
#include "storage/journal/Journal.h"
#include "storage/journal/LayoutChangeFiles.h"

namespace vrt {

struct LayoutFiles {
    std::string parameterFile;  // the names as spelt on disk
    std::string pageFile;
    LayoutChangeSet set;
    int layoutFd = -1;
    int pagesFd = -1;  // the new pages go here, locked as vrt-data layout's
    bool keptMade = false;
    bool entered = false;  // the journal's entry is in
    Journal journal;
    JournalEntry entry;
    std::string failedOn;  // the file of the step that failed, and why
    int error = 0;
};

// The set's new parameter file, holding bytes with mode, then its new page
// file, empty with pageMode and locked. On failure nothing of them is left,
// and failedOn names the file that was to be written.
FileResult CreateLayoutFiles(LayoutFiles& files, const std::string& bytes, mode_t mode, mode_t pageMode);
// Both new files brought to disk, the second name of the old page file
// made, their names brought to disk, and entry (kind, sizes, pages, the old
// page file's inode and the old layout filled in) entered with the rest
// the journal's entry needs, under the journal's change lock, which is held
// until the files are in place. On failure nothing is entered, and the set
// is given up.
FileResult EnterLayoutChange(LayoutFiles& files, const JournalEntry& entry);

enum class Placing {
    Done,
    Unsynced,   // in place, but the folder's sync failed: a power cut may take it back
    KeptLeft,   // in place, but the old pages' second name could not be removed
    TakenBack,  // a rename failed: the old files are back, and the change entered as not made
    Left,       // a rename failed, and so did taking it back: the next start settles it
};
// The renames and what follows them; failedOn and error say where and why
// it failed.
Placing PutLayoutFilesInPlace(LayoutFiles& files);

// Before the entry: the set removed, the new parameter file first.
void GiveUpLayoutFiles(LayoutFiles& files);
// Closes what is open, letting the locks go.
void CloseLayoutFiles(LayoutFiles& files);

}  // namespace vrt
