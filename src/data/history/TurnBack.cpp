#include "data/history/TurnBack.h"

#include <numeric>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/history/lines/JournalLines.h"
#include "data/history/lines/LocalTime.h"
#include "storage/FileNames.h"
#include "storage/journal/Journal.h"

namespace vrt {

namespace {

// The pages as the walk back has them so far: as many as were shown, an
// empty page file holding the one page of zeros that it shows.
struct Walk {
    const Database& database;
    PastPages& past;
    std::vector<long long> changedPages;  // today's page of each of past.changes, in the order put back
};

long long Shown(const PastPages& past) { return static_cast<long long>(past.pages.size()); }

// A page of the walk's that is not needed again.
void Drop(PastPages& past, long long was) {
    if (was < 0) std::string().swap(past.records[static_cast<std::size_t>(-was - 1)]);
}

// Puts before back at offset in the record of page n, numbered as the walk
// has the pages now.
bool PutBack(Walk& walk, long long n, std::size_t offset, const std::string& before) {
    PastPages& past = walk.past;
    if (n < 1 || n > static_cast<long long>(past.pages.size()) ||
        offset + before.size() > static_cast<std::size_t>(walk.database.recordLength)) {
        return false;
    }
    const long long was = past.pages[static_cast<std::size_t>(n - 1)];
    if (was < 0) {
        past.records[static_cast<std::size_t>(-was - 1)].replace(offset, before.size(), before);
        return true;
    }
    past.changes.push_back(PastBytes{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(before.size())});
    past.bytes += before;
    walk.changedPages.push_back(was);
    return true;
}

// A page put in since: taken out, the page counts before and after as the
// entry has them. (Put into an empty page file, it came with the blank page
// the file showed: that one stays.)
bool TakeOut(Walk& walk, const JournalEntry& entry) {
    PastPages& past = walk.past;
    if (Shown(past) != entry.newPages || entry.page < 1 || entry.page > Shown(past)) return false;
    const auto at = past.pages.begin() + (entry.page - 1);
    Drop(past, *at);
    past.pages.erase(at);
    return Shown(past) == entry.oldPages;
}

// A page deleted since: put back with the bytes it had. What the page file
// showed after it and did not before goes: the blank page of the file it
// emptied, or a part record at its end that then counted as no page.
bool PutIn(Walk& walk, const JournalEntry& entry) {
    PastPages& past = walk.past;
    if (Shown(past) != entry.newPages || entry.page < 1 || entry.page > Shown(past) + 1 ||
        static_cast<long long>(entry.before.size()) != walk.database.recordLength) {
        return false;
    }
    past.records.push_back(entry.before);
    past.pages.insert(past.pages.begin() + (entry.page - 1), -static_cast<long long>(past.records.size()));
    if (Shown(past) < entry.oldPages) return false;
    while (Shown(past) > entry.oldPages) {
        Drop(past, past.pages.back());
        past.pages.pop_back();
    }
    return true;
}

bool TakeBack(Walk& walk, const JournalEntry& entry) {
    const DatabaseLayout& layout = walk.database.layout;
    const std::size_t cells = static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount);
    switch (entry.kind) {
        case EntryKind::Mark: {
            if (entry.before.size() != 1 || entry.row < 1 || entry.row > layout.rowCount || entry.column < 1 ||
                entry.column > layout.columnCount) {
                return false;
            }
            const std::size_t cell =
                static_cast<std::size_t>(entry.row - 1) * static_cast<std::size_t>(layout.columnCount) +
                static_cast<std::size_t>(entry.column - 1);
            return PutBack(walk, entry.page, cell, entry.before);
        }
        case EntryKind::Fields:
            return entry.before.size() == NameWidth + DepartmentWidth && PutBack(walk, entry.page, cells, entry.before);
        case EntryKind::Record:
            return static_cast<long long>(entry.before.size()) == walk.database.recordLength &&
                   PutBack(walk, entry.page, 0, entry.before);
        case EntryKind::Insert: return TakeOut(walk, entry);
        case EntryKind::Delete: return PutIn(walk, entry);
        case EntryKind::Replace:
        case EntryKind::Layout:
        case EntryKind::Cancel: break;
    }
    return false;
}

// The entries that the pages before cannot be had back across.
std::string Between(const JournalEntry& entry) {
    if (entry.kind == EntryKind::Layout && entry.detail == LayoutChanged) {
        return "the layout change (vrt-data layout) at " + LocalTimeText(entry.time) +
               " lies between; the pages before it had other rows and columns";
    }
    const char* what = entry.kind == EntryKind::Layout  ? "setup"
                       : entry.detail == ImportAdded    ? "an import"
                       : entry.detail == ImportReplaced ? "an import --replace"
                                                        : "a check --repair";
    return std::string(what) + " at " + LocalTimeText(entry.time) +
           " lies between; the journal does not hold the pages before it";
}

// The bytes put back into today's pages, ordered by page and within a page
// in the order they were put back (the oldest last, so that it wins), so
// that the pages read in order find theirs in order.
void GroupByPage(Walk& walk, std::size_t todaysPages) {
    PastPages& past = walk.past;
    if (past.changes.empty()) return;
    // Counted by page, then summed: where each page's changes and bytes end.
    std::vector<std::size_t> changeEnd(todaysPages + 1, 0);
    std::vector<std::size_t> byteEnd(todaysPages + 1, 0);
    for (std::size_t i = 0; i < past.changes.size(); ++i) {
        const auto page = static_cast<std::size_t>(walk.changedPages[i]);
        ++changeEnd[page];
        byteEnd[page] += past.changes[i].length;
    }
    std::partial_sum(changeEnd.begin(), changeEnd.end(), changeEnd.begin());
    std::partial_sum(byteEnd.begin(), byteEnd.end(), byteEnd.begin());
    // Placed from the last, each page's ends come down to its starts.
    std::vector<PastBytes> changes(past.changes.size());
    std::string bytes(past.bytes.size(), '\0');
    for (std::size_t i = past.changes.size(), at = past.bytes.size(); i-- > 0;) {
        const auto page = static_cast<std::size_t>(walk.changedPages[i]);
        const PastBytes& change = past.changes[i];
        at -= change.length;
        changes[--changeEnd[page]] = change;
        byteEnd[page] -= change.length;
        bytes.replace(byteEnd[page], change.length, past.bytes, at, change.length);
    }
    // Page p's from [p - 1] to [p].
    changeEnd.erase(changeEnd.begin());
    changeEnd.push_back(changes.size());
    byteEnd.erase(byteEnd.begin());
    past.changes = std::move(changes);
    past.bytes = std::move(bytes);
    past.firstChange = std::move(changeEnd);
    past.firstByte = std::move(byteEnd);
}

}  // namespace

bool TurnBack(Database& database, long long time, std::string& refusal) {
    refusal.clear();
    const std::string journalName = Printable(ResolveFileName(JournalFileName(database.layout.parameterFileName)));
    Journal journal;
    if (const FileResult opened = OpenJournal(journal, database.layout.parameterFileName, false); !opened) {
        refusal = journalName + ": " + FileErrorText(opened.error);
        return false;
    }
    JournalEntry first;
    if (!FirstEntry(journal, first)) {
        CloseJournal(journal);
        refusal = journalName + " holds no changes, so nothing tells how the pages were";
        return false;
    }
    if (first.time > time) {
        CloseJournal(journal);
        refusal = journalName + " reaches back only to " + LocalTimeText(first.time);
        return false;
    }
    PastPages past;
    past.time = time;
    // Today's pages as they are shown: an empty page file's blank one too.
    const auto todaysPages = static_cast<std::size_t>(database.pageCount);
    past.pages.resize(todaysPages);
    std::iota(past.pages.begin(), past.pages.end(), 1);
    Walk walk{database, past, {}};
    std::unordered_set<long long> cancelled;
    JournalReader reader;
    ReadFromEnd(reader, journal);
    JournalEntry entry;
    long long oldestSeen = 0;
    bool reached = false;
    while (!reached && PreviousEntry(reader, entry)) {
        oldestSeen = entry.seq;
        if (entry.kind == EntryKind::Cancel) {
            cancelled.insert(entry.target);
        } else if (cancelled.contains(entry.seq)) {
            // Cut off before it was made: it never happened.
        } else if (entry.time <= time) {
            past.lastChange = entry.time;
            reached = true;
        } else if (entry.kind == EntryKind::Replace || entry.kind == EntryKind::Layout) {
            refusal = Between(entry);
            break;
        } else if (!TakeBack(walk, entry)) {
            refusal = "change " + std::to_string(entry.seq) + " of " + LocalTimeText(entry.time) +
                      " does not fit the page file, which was changed where the journal does not tell";
            break;
        }
    }
    CloseJournal(journal);
    if (!refusal.empty()) return false;
    // The walk ends at the first entry only when every one up to the time
    // was cut off; ended before it, the journal could not be read.
    if (!reached && oldestSeen != first.seq) {
        refusal = journalName + " could not be read back to that time";
        return false;
    }
    GroupByPage(walk, todaysPages);
    past.shown = true;
    database.past = std::move(past);
    database.pageCount = Shown(database.past);
    return true;
}

}  // namespace vrt
