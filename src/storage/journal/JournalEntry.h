#pragma once
// One change of a database as its journal keeps it: enough to do it again
// and to take it back. An entry is one line of text, ended by a checksum of
// the line, so that a line cut short by a crash is known and left out.

#include <string>
#include <string_view>

namespace vrt {

// Who made the entry: a change, the undo of one, or a change done again.
enum class EntryRole : char { Change = 'C', Undo = 'U', Redo = 'R' };

enum class EntryKind : char {
    Mark = 'M',     // one byte of a page's cells
    Fields = 'N',   // the name and the department
    Record = 'P',   // a page record written whole, more than one byte changed
    Insert = 'I',   // a page put in at page: the page file replaced
    Delete = 'D',   // page taken out: the page file replaced
    Replace = 'F',  // the page file replaced by import or repair
    Layout = 'L',   // a database created or overwritten by setup, or its layout changed
    Cancel = 'X',   // the change target, cut off before it was made, taken as undone
};

// Replace: what replaced the page file.
constexpr char ImportAdded = 'a';
constexpr char ImportReplaced = 'r';
constexpr char RepairDone = 'p';
// Layout: a database made where there was none, or one overwritten; or its
// layout changed with its pages kept (vrt-data layout).
constexpr char LayoutCreated = 'c';
constexpr char LayoutOverwritten = 'o';
constexpr char LayoutChanged = 'l';

constexpr char ProgramEditor = 'v';
constexpr char ProgramData = 'd';

struct JournalEntry {
    long long seq = 0;   // from 1, one more for every entry
    long long time = 0;  // seconds since the epoch
    unsigned uid = 0;    // the real user
    char program = ProgramEditor;
    EntryRole role = EntryRole::Change;
    EntryKind kind = EntryKind::Mark;
    long long target = 0;  // Undo and Redo: the change's seq; Cancel: the entry cancelled
    long long page = 0;    // Mark, Fields, Record, Insert, Delete
    int row = 0;           // Mark: grid row and column from 1; Layout: the new sizes
    int column = 0;
    // The bytes before and after: Mark one cell, Fields the name and the
    // department, Record the whole record; Insert has the record put in as
    // after, Delete the record taken out as before.
    std::string before;
    std::string after;
    // The file that took the page file's name (Insert, Delete, Replace, and
    // a layout changed), for telling at the next start whether the rename
    // was made.
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long oldPages = 0;  // Insert, Delete, Replace, Layout: the page counts
    long long newPages = 0;  // (Layout: only a layout changed)
    // The temporary file the change is written as (Insert, Delete, Replace,
    // and the new page file of a layout changed, a part of the set of its
    // files), or where setup set the old pages aside (Layout).
    std::string tempName;
    char detail = 0;  // Replace, Layout: which of the constants above
    // Layout: the two files, the old page file's inode (0 when there was
    // none) and a hash of the new parameter file's bytes.
    std::string parameterFile;
    std::string pageFile;
    unsigned long long oldInode = 0;
    unsigned long long parameterHash = 0;
    // A layout changed: the old parameter file's bytes, whose titles name
    // the cells of the changes before it.
    std::string oldLayout;
};

// The entry as one line, ended by '\n'.
std::string EncodeEntry(const JournalEntry& entry);
// Reads a line without its '\n'; false when it is not an entry whole and
// unchanged (cut short, or with a checksum that does not match).
bool DecodeEntry(const std::string& line, JournalEntry& entry);
// The user and the kind of an entry's line, read without checking it; false
// when the line does not have their places.
bool PeekEntry(std::string_view line, unsigned& uid, char& kind);
// The 64-bit FNV-1a hash of bytes.
unsigned long long HashBytes(const std::string& bytes);

}  // namespace vrt
