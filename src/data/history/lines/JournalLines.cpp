/*
 * Reads a journal forward through a buffer that keeps the unfinished line of one block and appends
 * the next block to it. ReadFromStart comes first; the other calls on a reader share its position,
 * so each goes on where the last one stopped. The views given out point into the buffer and hold
 * only until a later call reads more.
 */
#include "data/history/lines/JournalLines.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "storage/FileWrites.h"

namespace vrt {

namespace {

constexpr long long BlockBytes = 1 << 18;

// Reads the next block onto what is left of the one before; false at the
// end or when the read failed.
bool ReadMore(LineReader& reader) {
    // The file position just past the bytes held. With blockStart 0, 262144 bytes held and next at
    // 262100, the erase keeps 44 bytes, blockStart becomes 262100 and the read still goes on at
    // 262144.
    const long long offset = reader.blockStart + static_cast<long long>(reader.block.size());
    if (offset >= reader.length || !reader.result) return false;
    reader.block.erase(0, reader.next);
    reader.blockStart += static_cast<long long>(reader.next);
    reader.next = 0;
    const auto size = static_cast<std::size_t>(std::min(BlockBytes, reader.length - offset));
    reader.part.resize(size);
    std::size_t got = 0;
    reader.result = ReadAllAt(reader.fd, reader.part, offset, got);
    reader.block.append(reader.part, 0, got);
    // A journal cut back meanwhile ends here.
    if (got == 0) reader.length = offset;
    // Bytes that came before a failure still count; the next call then stops at reader.result.
    return got > 0;
}

const char* NextEnd(const LineReader& reader) {
    return static_cast<const char*>(
        std::memchr(reader.block.data() + reader.next, '\n', reader.block.size() - reader.next));
}

}  // namespace

void ReadFromStart(LineReader& reader, const Journal& journal) {
    reader = LineReader{};
    reader.fd = journal.fd;
    // Reading stops at this length even if the journal grows meanwhile, and a journal that is not
    // open reads as empty.
    reader.length = journal.fd >= 0 ? journal.length : 0;
}

bool NextLine(LineReader& reader, std::string_view& line, long long& start) {
    const char* end = NextEnd(reader);
    while (end == nullptr) {
        if (!ReadMore(reader)) return false;
        end = NextEnd(reader);
    }
    const char* from = reader.block.data() + reader.next;
    line = std::string_view(from, static_cast<std::size_t>(end - from));
    start = reader.blockStart + static_cast<long long>(reader.next);
    reader.next += line.size() + 1;
    return true;
}

bool NextLines(LineReader& reader, std::string_view& lines) {
    while (NextEnd(reader) == nullptr) {
        if (!ReadMore(reader)) return false;
    }
    // The loop ended only once a newline lay at or after next, so end is past next and lines is
    // never empty.
    const std::size_t end = reader.block.rfind('\n') + 1;
    lines = std::string_view(reader.block).substr(reader.next, end - reader.next);
    reader.next = end;
    return true;
}

bool NextEntry(LineReader& reader, JournalEntry& entry, long long& start) {
    std::string_view line;
    while (NextLine(reader, line, start)) {
        reader.line.assign(line);
        if (DecodeEntry(reader.line, entry)) return true;
    }
    return false;
}

bool FirstEntry(const Journal& journal, JournalEntry& entry) {
    LineReader reader;
    ReadFromStart(reader, journal);
    long long start = 0;
    return NextEntry(reader, entry, start);
}

}  // namespace vrt
