#pragma once
#include <string>

#include "storage/DatabaseLayout.h"

namespace vrt {

// Whether a regular file of that name, found without regard to letter case,
// holds at least one byte.
bool FileHoldsData(const std::string& name);
// Deletes a regular file of that name (found without regard to letter case)
// that holds no byte. Other files are left alone.
void DeleteIfEmpty(const std::string& name);

// How putting a new database's files in place went: whether the new page
// file and parameter file are both there, and the file and errno of the
// first step that failed ("" and 0 when none did). A failure with done set
// is the folder's sync after the parameter file, or the removal of what the
// old database left: the next start's recovery finishes those.
struct DatabaseReplacement {
    bool done = false;
    std::string fileName;
    int error = 0;
};

// Puts the files of a database created anew in place of the old ones: an
// empty page file and the parameter file that created describes, each in
// place of the spelling of its name found on disk, as one change entered in
// the database's journal first (a journal that cannot be written refuses it
// all). Whatever single step fails, the old parameter file and the old pages
// are left as they were, or the new database is complete; wherever the
// program ends, the next start's RecoverDatabase leaves one or the other.
DatabaseReplacement ReplaceDatabaseFiles(const DatabaseLayout& created);

}  // namespace vrt
