#pragma once
// Undo and redo of a user's changes to a page file, from its journal: the
// last change of that user not yet undone is taken back, as far back as the
// journal goes (also across restarts), and the last one undone is done
// again until the user makes a new change. Each is itself a change, entered
// in the journal before it is made.

#include <string>

#include "storage/FileResult.h"
#include "storage/PageFile.h"
#include "storage/journal/JournalEntry.h"

namespace vrt {

struct UndoStep {
    bool found = false;   // there was a change to take back or do again
    std::string refusal;  // why it cannot be, in words; "" when it was tried
    FileResult result;    // the writing of it
    JournalEntry entry;   // what was written: its kind and page say what changed
    JournalEntry change;  // the entry whose change was taken back or made again
};

// The changes are those of the user the journal's entries are made for
// (Source().uid).
UndoStep UndoLastChange(PageFile& file);
UndoStep RedoLastChange(PageFile& file);

}  // namespace vrt
