#pragma once
// Where a page that a window shows has gone after other windows' changes:
// their Insert and Delete move it, and a Delete may take it out.

#include <string>
#include <vector>

#include "storage/journal/JournalEntry.h"

namespace vrt {

struct PageMove {
    bool deleted = false;  // the page was taken out; page is the one that took its place
    long long deletedPage = 0;
    std::string record;  // the deleted record's bytes
    unsigned uid = 0;    // who deleted it
};

// Follows page through the entries, in order; an entry that a Cancel among
// them names was not made and moves nothing. A page deleted and put back
// with the same bytes at once (an undo) is the page again.
PageMove FollowPage(const std::vector<JournalEntry>& entries, long long& page);

// "Page 2 (BOB) was deleted by alice", or "... in another window" where this
// user deleted it, for a page file of records of that shape.
std::string DeletedPageWords(const PageMove& move, int rowCount, int columnCount);

}  // namespace vrt
