#pragma once
// A journal read from its first line to its last, a block at a time, for
// the commands that go through all of it: memory stays the same however
// long it is.

#include <string>
#include <string_view>

#include "storage/FileResult.h"
#include "storage/journal/Journal.h"

namespace vrt {

struct LineReader {
    int fd = -1;
    long long length = 0;      // the journal's length when reading began
    long long blockStart = 0;  // where block starts in the file
    std::string block;
    std::size_t next = 0;  // where the next line starts in block
    std::string part;      // the bytes of one read
    std::string line;      // the last line given, for decoding
    FileResult result;     // a failed read, which ends the lines
};

void ReadFromStart(LineReader& reader, const Journal& journal);
// The next line ended by '\n', without it, and where it starts in the file;
// false at the end (a line a crash cut short is not given) or when a read
// failed.
bool NextLine(LineReader& reader, std::string_view& line, long long& start);
// The lines read but not yet given, up to the end of the last whole one,
// all at once (for a search through them): false at the end.
bool NextLines(LineReader& reader, std::string_view& lines);
// The next line that is a whole entry; the others are passed over.
bool NextEntry(LineReader& reader, JournalEntry& entry, long long& start);
// The journal's first entry; false when it has none.
bool FirstEntry(const Journal& journal, JournalEntry& entry);

}  // namespace vrt
