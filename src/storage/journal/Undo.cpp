#include "storage/journal/Undo.h"

#include <set>
#include <vector>

namespace vrt {

namespace {

// A page put in or taken out after the change looked for, which moves the
// pages after it. change is the change it belongs to (its own seq, or the
// one it undoes or redoes): a page taken out comes back with the page put in
// by the same change, as an undo of a deletion does.
struct PageShift {
    EntryKind kind;
    long long page;
    long long change;
};

// Where page stands now, after the shifts (given newest first); 0 when it
// was taken out and not put back. An insertion point moves with the pages
// after it.
long long PageNow(long long page, const std::vector<PageShift>& shifts, bool insertionPoint) {
    long long goneWith = 0;  // the change that took the page out
    for (auto shift = shifts.rbegin(); shift != shifts.rend(); ++shift) {
        if (goneWith != 0) {
            if (shift->kind == EntryKind::Insert && shift->change == goneWith) {
                page = shift->page;
                goneWith = 0;
            }
            continue;
        }
        if (shift->kind == EntryKind::Insert) {
            if (page > shift->page || (page == shift->page && !insertionPoint)) ++page;
        } else if (page > shift->page) {
            --page;
        } else if (page == shift->page && !insertionPoint) {
            goneWith = shift->change;
        }
    }
    return goneWith != 0 ? 0 : page;
}

bool Shifts(const JournalEntry& entry) { return entry.kind == EntryKind::Insert || entry.kind == EntryKind::Delete; }

// The bytes of record that the entry's change wrote, at their place.
std::string& Place(std::string& record, const JournalEntry& entry, int columnCount, std::string& part) {
    const std::size_t cells = record.size() - NameWidth - DepartmentWidth;
    if (entry.kind == EntryKind::Mark) {
        part = record.substr(static_cast<std::size_t>((entry.row - 1) * columnCount + entry.column - 1), 1);
    } else if (entry.kind == EntryKind::Fields) {
        part = record.substr(cells);
    } else {
        part = record;
    }
    return part;
}

// Takes back the change that entry made (its effect, whoever made it), as a
// change tagged for the journal.
UndoStep Invert(PageFile& file, const JournalEntry& entry, const std::vector<PageShift>& shifts, const ChangeTag& tag) {
    UndoStep step;
    step.found = true;
    step.change = entry;
    const long long count = PageCount(file);
    if (entry.kind == EntryKind::Delete) {
        // The page goes back after the one that stood before it, wherever
        // that stands now; when that one is gone, at its old place as moved.
        const long long after = entry.page > 1 ? PageNow(entry.page - 1, shifts, false) : 0;
        const long long page = entry.page == 1 ? 1 : after > 0 ? after + 1 : PageNow(entry.page, shifts, true);
        if (page < 1 || (page - 1) * file.recordLength > FileLength(file) ||
            static_cast<long long>(entry.before.size()) != file.recordLength) {
            step.refusal = "the pages have changed since";
            return step;
        }
        PageRecord record = ZeroPage(file.rowCount, file.columnCount);
        DecodeRecord(entry.before, record);
        step.result = RestoreRecord(file, page, record, tag, &step.entry);
        return step;
    }
    const long long page = PageNow(entry.page, shifts, false);
    if (page < 1 || page > count) {
        step.refusal = "page " + std::to_string(entry.page) + " has been deleted since";
        return step;
    }
    PageRecord record;
    ReadRecord(file, page, record);
    std::string bytes = EncodeRecord(record);
    std::string part;
    if (static_cast<long long>(bytes.size()) != file.recordLength ||
        (entry.kind == EntryKind::Mark &&
         (entry.row < 1 || entry.row > file.rowCount || entry.column < 1 || entry.column > file.columnCount)) ||
        Place(bytes, entry, file.columnCount, part) != entry.after) {
        step.refusal = "page " + std::to_string(page) + " has changed since";
        return step;
    }
    if (entry.kind == EntryKind::Insert) {
        step.result = DeleteRecord(file, page, tag, &step.entry);
        return step;
    }
    const std::size_t cells = bytes.size() - NameWidth - DepartmentWidth;
    if (entry.kind == EntryKind::Mark) {
        bytes[static_cast<std::size_t>((entry.row - 1) * file.columnCount + entry.column - 1)] = entry.before[0];
    } else if (entry.kind == EntryKind::Fields) {
        bytes.replace(cells, std::string::npos, entry.before);
    } else {
        bytes = entry.before;
    }
    DecodeRecord(bytes, record);
    step.result = WritePageChange(file, page, record, tag, &step.entry);
    return step;
}

enum class Direction { Back, Again };

UndoStep Step(PageFile& file, unsigned uid, Direction direction) {
    JournalReader reader;
    ReadFromEnd(reader, file.journal);
    std::set<long long> cancelled;
    std::set<long long> decided;  // changes whose latest undo or redo has been passed
    std::vector<PageShift> shifts;
    JournalEntry entry;
    // Other users' marks and name lines neither count nor move pages.
    const auto wanted = [](unsigned lineUid, char kind, const void* self) {
        return lineUid == *static_cast<const unsigned*>(self) || kind == static_cast<char>(EntryKind::Insert) ||
               kind == static_cast<char>(EntryKind::Delete) || kind == static_cast<char>(EntryKind::Replace) ||
               kind == static_cast<char>(EntryKind::Layout) || kind == static_cast<char>(EntryKind::Cancel);
    };
    while (PreviousEntry(reader, entry, wanted, &uid)) {
        if (entry.kind == EntryKind::Cancel) {
            cancelled.insert(entry.target);
            continue;
        }
        if (cancelled.count(entry.seq) != 0) continue;
        // The pages before an import or a new layout are not this file's.
        if (entry.kind == EntryKind::Replace || entry.kind == EntryKind::Layout) break;
        if (entry.uid == uid) {
            // A new change ends what may be done again.
            if (direction == Direction::Again && entry.role == EntryRole::Change) break;
            const long long change = entry.role == EntryRole::Change ? entry.seq : entry.target;
            if (decided.insert(change).second) {
                if (direction == Direction::Back && entry.role != EntryRole::Undo) {
                    return Invert(file, entry, shifts, {EntryRole::Undo, change});
                }
                if (direction == Direction::Again && entry.role == EntryRole::Undo) {
                    return Invert(file, entry, shifts, {EntryRole::Redo, change});
                }
            }
        }
        if (Shifts(entry)) {
            shifts.push_back({entry.kind, entry.page, entry.role == EntryRole::Change ? entry.seq : entry.target});
        }
    }
    return {};
}

}  // namespace

UndoStep UndoLastChange(PageFile& file) { return Step(file, Source().uid, Direction::Back); }

UndoStep RedoLastChange(PageFile& file) { return Step(file, Source().uid, Direction::Again); }

}  // namespace vrt
