#pragma once
// vrt-data check on the temporary files (.vrt-PID-N.tmp) that a write cut
// off leaves in the folder: whether one is part of a change the journal says
// was cut off, may hold the only copy of a database's pages, or only takes
// room.

#include <iosfwd>
#include <string>

#include "storage/journal/JournalEntry.h"

namespace vrt {

// What check knows of the database it checks when it looks at them.
struct LeftoverContext {
    std::string parameterFile;  // "" when no database is known
    std::string pageFile;       // the layout's page file; "" when unknown
    bool cutOff = false;        // last is a change cut off and not put right
    JournalEntry last;          // the journal's last entry
};

// Reports every temporary file that needs a word, a line each; returns how
// many it reported. A file holding data is weighed against the page file of
// every database of the folder, the checked one first, as it may hold the
// pages of any of them. Nothing is deleted or moved.
int CheckLeftovers(const LeftoverContext& context, std::ostream& out);

}  // namespace vrt
