#pragma once
// The files of a change of a database's layout that keeps its pages
// (vrt-data layout): the new parameter file and the new page file, written
// beside the old ones, and a second name of the old page file, which lets
// the old pages come back until the new parameter file is in place. They are
// the parts of one set of temporary files (FileWrites.h), so that each leads
// to the others. The journal's entry names the set once both new files are
// whole on disk: from then on the change is finished, at the next start if
// need be. A set that no entry names is of a change cut off before it was
// entered, and goes.

#include <string>
#include <vector>

#include "storage/journal/JournalEntry.h"

namespace vrt {

constexpr const char* NewLayoutPart = "layout";
constexpr const char* NewPagesPart = "pages";
constexpr const char* OldPagesPart = "kept";

struct LayoutChangeSet {
    std::string layout;  // the new parameter file
    std::string pages;   // the new page file
    std::string kept;    // the second name of the old page file
};

// The set that name is a part of; names all "" when it is none.
LayoutChangeSet LayoutChangeSetOf(const std::string& name);
bool IsPartOf(const LayoutChangeSet& set, const std::string& name);

// Where the files of the change that entry names stand now.
struct LayoutChangeState {
    bool pagesNamed = false;   // the new page file stands at the page file's name
    bool pagesAside = false;   // the new page file stands at its temporary name
    bool layoutNamed = false;  // the new parameter file stands at its name
    bool layoutAside = false;  // the new parameter file stands at its temporary name
    bool oldNamed = false;     // the old page file stands at the page file's name
    bool oldKept = false;      // the old page file's second name stands
};
LayoutChangeState StateOfChange(const JournalEntry& entry);
// Whether both new files are there, at their names or beside them: the
// change can be finished.
bool CanFinish(const LayoutChangeState& state);

// What a set holds that the journal's last entry does not name, once the
// process that made it has ended.
enum class CutOffSet {
    Leftover,   // nothing any database needs (its new parameter file is gone, or was never written)
    Here,       // a change of the database whose page file is pageFileName, cut off before its entry
    Elsewhere,  // another database's, or one whose new page file may have taken its place: left alone
};
// pageFileName as the database's parameter file names it; "" for none.
CutOffSet WeighCutOffSet(const LayoutChangeSet& set, const std::string& pageFileName);

// The sets in the folder whose writer has ended, each once.
std::vector<LayoutChangeSet> EndedLayoutChangeSets();

}  // namespace vrt
