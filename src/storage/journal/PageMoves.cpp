/*
 * Replays journal entries over a page number, changed in place, and words a deletion for the user;
 * the deleted record's bytes serve both to recognise the page when it is put back and to name it.
 */
#include "storage/journal/PageMoves.h"

#include <set>

#include "storage/PageRecord.h"
#include "storage/journal/ChangeWords.h"
#include "storage/journal/Journal.h"
#include "storage/locks/LockHolding.h"

namespace vrt {

PageMove FollowPage(const std::vector<JournalEntry>& entries, long long& page) {
    PageMove move;
    std::set<long long> cancelled;
    // A Cancel comes after the entry it names, so they are gathered before anything moves.
    for (const JournalEntry& entry : entries) {
        if (entry.kind == EntryKind::Cancel) cancelled.insert(entry.target);
    }
    for (const JournalEntry& entry : entries) {
        if (cancelled.count(entry.seq) != 0) continue;
        if (entry.kind == EntryKind::Insert) {
            if (move.deleted && entry.page == page && entry.after == move.record) {
                // page stays as it is: counted as a shift, the insert would lead to the page
                // after.
                move.deleted = false;
            } else if (page >= entry.page) {
                ++page;
            }
        } else if (entry.kind == EntryKind::Delete) {
            if (page > entry.page) {
                --page;
            } else if (page == entry.page) {
                // With page 3 of 5 deleted, page stays 3 and now means the old page 4; if that
                // goes too, its deletion replaces this one.
                move = PageMove{true, entry.page, entry.before, entry.uid};
            }
        }
    }
    return move;
}

std::string DeletedPageWords(const PageMove& move, int rowCount, int columnCount) {
    PageRecord old = ZeroPage(rowCount, columnCount);
    DecodeRecord(move.record, old);
    const std::string name = TrimmedField(ZerosAsBlanks(old.name));
    const std::string who = move.uid == Source().uid ? " in another window" : " by " + LoginName(move.uid);
    // A name that trims to nothing leaves out the brackets: "Page 2 was deleted by alice".
    return "Page " + std::to_string(move.deletedPage) + (name.empty() ? "" : " (" + name + ")") + " was deleted" + who;
}

}  // namespace vrt
