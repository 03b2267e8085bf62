#pragma once
// What a journal entry did, in the plain words that the history, the undo
// messages and the recovery messages use. Titles and names stay the
// database's code page 437 bytes.

#include <string>

#include "storage/DatabaseLayout.h"
#include "storage/journal/JournalEntry.h"

namespace vrt {

// "TUESDAY 9 set", "name ABERNATHY -> ABERNATHY, CLAIRE", "page 4
// (CHOWDHURY, ANITA) deleted", "import --replace: 30 pages in place of 13".
// The cells are named by the layout's titles (by numbers where it has no
// such row or column).
std::string DescribeEntry(const JournalEntry& entry, const DatabaseLayout& layout);
// The same, with the page named where the words do not name it: "TUESDAY 9
// set on page 3".
std::string DescribeOnPage(const JournalEntry& entry, const DatabaseLayout& layout);
// A text field as it reads: zero bytes as blanks, trailing blanks dropped.
std::string TrimmedField(const std::string& field);
// HH:MM of the local time.
std::string ClockTime(long long time);

}  // namespace vrt
