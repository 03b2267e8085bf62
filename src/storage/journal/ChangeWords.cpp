/*
 * Builds the text for a journal entry from the entry's own bytes and the layout passed in; nothing
 * is kept between calls. DescribeEntry chooses by kind, and the helpers return fragments in which
 * an empty string means that nothing visible changed. Joined strings such fragments together with
 * commas, and the callers put a general phrase where all of them came back empty. DescribeOnPage
 * adds the page number to the kinds whose words lack it.
 */
#include "storage/journal/ChangeWords.h"

#include <ctime>

#include "storage/PageRecord.h"
#include "storage/ParameterFile.h"

namespace vrt {

namespace {

std::string CellName(const DatabaseLayout& layout, int row, int column) {
    // Rows and columns count from 1 while the title lists count from 0. Both are checked against
    // the lists themselves, so an entry that lies outside this layout still gets a name, by
    // numbers.
    const bool titled = row >= 1 && row <= static_cast<int>(layout.rowTitles.size()) && column >= 1 &&
                        column <= static_cast<int>(layout.columnTitles.size());
    if (!titled) return "row " + std::to_string(row) + " column " + std::to_string(column);
    return TrimmedField(layout.rowTitles[static_cast<std::size_t>(row - 1)]) + " " +
           TrimmedField(layout.columnTitles[static_cast<std::size_t>(column - 1)]);
}

std::string MarkWords(const DatabaseLayout& layout, int row, int column, unsigned char after) {
    return CellName(layout, row, column) + (after == MarkedCell ? " set" : " cleared");
}

std::string FieldChange(const char* label, const std::string& before, const std::string& after) {
    const std::string old = TrimmedField(before);
    const std::string now = TrimmedField(after);
    // Compared after trimming, so a field that went from zero bytes to blanks reports no change.
    if (old == now) return "";
    return std::string(label) + " " + (old.empty() ? "(blank)" : old) + " -> " + (now.empty() ? "(blank)" : now);
}

std::string Joined(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + ", " + second;
}

// The name and department part of a record's or the fields' bytes.
std::string FieldWords(const std::string& before, const std::string& after) {
    const auto name = [](const std::string& bytes) { return bytes.substr(0, NameWidth); };
    const auto department = [](const std::string& bytes) { return bytes.substr(NameWidth, DepartmentWidth); };
    return Joined(FieldChange("name", name(before), name(after)),
                  FieldChange("department", department(before), department(after)));
}

// The marks that a record written whole set or cleared; bytes that only
// became blanks from zeros change nothing that shows.
std::string RecordWords(const JournalEntry& entry, const DatabaseLayout& layout) {
    const std::size_t fields = NameWidth + DepartmentWidth;
    // Checked before the subtraction below, which is unsigned and would wrap round to a huge count
    // for a record shorter than its two text fields.
    if (entry.before.size() != entry.after.size() || entry.after.size() < fields) return "page written";
    const std::size_t cells = entry.after.size() - fields;
    // The column count comes from the record's length and the layout's rows: 15 cells over 3 rows
    // give 5 columns. When the cells don't divide evenly it is 0, which skips the marks and leaves
    // only the name and department to compare.
    const int columns = layout.rowCount > 0 && cells % static_cast<std::size_t>(layout.rowCount) == 0
                            ? static_cast<int>(cells / static_cast<std::size_t>(layout.rowCount))
                            : 0;
    std::string words;
    for (std::size_t i = 0; i < cells && columns > 0; ++i) {
        const bool was = static_cast<unsigned char>(entry.before[i]) == MarkedCell;
        const bool is = static_cast<unsigned char>(entry.after[i]) == MarkedCell;
        if (was == is) continue;
        // Cells lie row by row: with 5 columns, i = 7 gives row 2, column 3.
        const int row = static_cast<int>(i / static_cast<std::size_t>(columns)) + 1;
        const int column = static_cast<int>(i % static_cast<std::size_t>(columns)) + 1;
        words = Joined(words, MarkWords(layout, row, column, static_cast<unsigned char>(entry.after[i])));
    }
    words = Joined(words, FieldWords(entry.before.substr(cells), entry.after.substr(cells)));
    return words.empty() ? "page written" : words;
}

// The name is found by counting back from the record's end, so the number of cells before it need
// not be known. A record too short to hold both fields, or one with a blank name, gives the page
// number alone.
std::string PageAndName(long long page, const std::string& record) {
    std::string text = "page " + std::to_string(page);
    if (record.size() < static_cast<std::size_t>(NameWidth + DepartmentWidth)) return text;
    const std::string name = TrimmedField(record.substr(record.size() - NameWidth - DepartmentWidth, NameWidth));
    return name.empty() ? text : text + " (" + name + ")";
}

std::string Sizes(const JournalEntry& entry) {
    return std::to_string(entry.row) + " x " + std::to_string(entry.column);
}

std::string Pages(long long count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

// "layout: 3 x 5 changed to 2 x 4, 1000 pages kept".
std::string LayoutChangeWords(const JournalEntry& entry) {
    DatabaseLayout old;
    // An empty result alone isn't enough, because LayoutFromBytes also returns "" for bytes that
    // name no page file. When the old sizes aren't known the text simply starts "layout: changed
    // to".
    const bool known = LayoutFromBytes(entry.oldLayout, old).empty() && !old.pageFileName.empty();
    const std::string from = known ? std::to_string(old.rowCount) + " x " + std::to_string(old.columnCount) + " " : "";
    return "layout: " + from + "changed to " + Sizes(entry) + ", " + Pages(entry.newPages) + " kept";
}

}  // namespace

std::string TrimmedField(const std::string& field) {
    // Zeros become blanks first, so that trailing zero bytes are dropped by the same loop.
    std::string text = ZerosAsBlanks(field);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string ClockTime(long long time) {
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm local {};
    localtime_r(&when, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

std::string DescribeEntry(const JournalEntry& entry, const DatabaseLayout& layout) {
    switch (entry.kind) {
    case EntryKind::Mark:
        return MarkWords(layout, entry.row, entry.column,
                         entry.after.empty() ? 0 : static_cast<unsigned char>(entry.after[0]));
    case EntryKind::Fields: {
        const std::string words = FieldWords(entry.before, entry.after);
        return words.empty() ? "name line written" : words;
    }
    case EntryKind::Record: return RecordWords(entry, layout);
    case EntryKind::Insert:
        // An undo that inserts restores a page with its contents, so its name is taken from the
        // after bytes.
        if (entry.role == EntryRole::Undo) return PageAndName(entry.page, entry.after) + " brought back";
        // A page past the old count went on at the end: with 12 pages before, page 13 is "added"
        // and page 5 "inserted".
        return "page " + std::to_string(entry.page) + (entry.page > entry.oldPages ? " added" : " inserted");
    case EntryKind::Delete: return PageAndName(entry.page, entry.before) + " deleted";
    case EntryKind::Replace:
        // Only the growth is told: from 13 pages to 30 reads "17 pages added".
        if (entry.detail == ImportAdded) return "import: " + Pages(entry.newPages - entry.oldPages) + " added";
        if (entry.detail == ImportReplaced) {
            return "import --replace: " + Pages(entry.newPages) + " in place of " + std::to_string(entry.oldPages);
        }
        // Reached by every detail other than the two import ones, so a new kind of replacement
        // needs its own test above.
        return "check --repair: the page file repaired";
    case EntryKind::Layout:
        if (entry.detail == LayoutChanged) return LayoutChangeWords(entry);
        if (entry.detail == LayoutCreated) return "setup: a new database of " + Sizes(entry);
        // Likewise the fallback for any detail not tested above.
        return "setup: overwritten as " + Sizes(entry) + ", in place of " + Pages(entry.oldPages);
    case EntryKind::Cancel: return "change " + std::to_string(entry.target) + " cut off and undone";
    }
    return "";
}

std::string DescribeOnPage(const JournalEntry& entry, const DatabaseLayout& layout) {
    const std::string words = DescribeEntry(entry, layout);
    // Insert and Delete already name their page, and the remaining kinds don't describe a change
    // to a single page.
    const bool onPage =
        entry.kind == EntryKind::Mark || entry.kind == EntryKind::Fields || entry.kind == EntryKind::Record;
    return onPage ? words + " on page " + std::to_string(entry.page) : words;
}

}  // namespace vrt
