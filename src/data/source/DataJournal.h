#pragma once
// vrt-data and the database's journal: a change cut off by a crash is put
// right before a command reads the database, and the page files that import
// and repair write are entered before they take the old one's place.

#include <iosfwd>
#include <string>

#include "storage/FileResult.h"
#include "storage/FileWrites.h"
#include "storage/journal/Journal.h"
#include "storage/journal/Recovery.h"

namespace vrt {

// Finishes or undoes the change that the journal says was cut off, and says
// so once on err; when that fails, which file and why, and that the database
// is read as it is.
void RecoverCutOffChange(const std::string& parameterFile, std::ostream& err);

// The journal's name as it is spelt in the folder, or as it would be made.
std::string JournalFile(const std::string& parameterFile);

// Opens the journal for entering a change, under the page file's lock. False,
// with the journal and the reason on err followed by nothingDone ("nothing
// is imported"), when it is a link, not a regular file or cannot be written.
bool OpenJournalForChange(Journal& journal, const std::string& parameterFile, const char* nothingDone,
                          std::ostream& err);

// The pages of a page file of length bytes, as vrt counts them, but 0 for an
// empty file: an import into it adds all it brings.
long long PagesHeld(long long length, long long recordLength);

// Enters the replacement of the page file by file, complete and on disk but
// not yet renamed: detail is ImportAdded, ImportReplaced or RepairDone. The
// new file's device and inode let the next start tell whether the rename was
// made.
FileResult EnterNewPageFile(Journal& journal, const ReplacementFile& file, char detail, long long oldPages,
                            long long newPages);

}  // namespace vrt
