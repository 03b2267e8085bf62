#include "data/import/ImportPageNotes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/FileWrites.h"

namespace vrt {

namespace {

// Notes are written when this many bytes of them wait.
constexpr std::size_t PendingBytes = 64 * 1024;
// The files are read through in blocks of this many bytes.
constexpr std::size_t ScanBytes = 64 * 1024;
// A slot: the page number (0 for a free slot) and the offset of its note.
constexpr std::size_t SlotBytes = 2 * sizeof(long long);
// The slots read at once when looking a number up.
constexpr std::size_t ProbeSlots = 8;
constexpr int FewestSlotBits = 12;
// A note: its number, index, line and the lengths of its name and department,
// then those texts.
constexpr std::size_t HeaderBytes = 5 * sizeof(long long);
// Texts of a note read with its header.
constexpr std::size_t ShortTexts = 64;

long long Field(const char* bytes, std::size_t field) {
    long long value = 0;
    std::memcpy(&value, bytes + field * sizeof value, sizeof value);
    return value;
}

void Append(std::string& bytes, long long value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }

// A file of this process's own beside the new page file, its name removed at
// once, so that nothing of it is left however the process ends.
int OpenScratchFile(FileResult& result) {
    std::string name;
    const int fd = CreateTemporaryFile(name);
    if (fd < 0) {
        result = {errno};
        return -1;
    }
    unlink(name.c_str());
    return fd;
}

// Reads count slots from slot first on into notes.scratch; false, with the
// failure kept, when the index does not hold them.
bool ReadSlots(PageNotes& notes, std::size_t first, std::size_t count) {
    const std::size_t length = count * SlotBytes;
    notes.scratch.resize(length);
    std::size_t got = 0;
    if (const FileResult read = ReadAllAt(notes.indexFd, notes.scratch, static_cast<long long>(first * SlotBytes), got);
        !read) {
        notes.result = read;
    } else if (got < length) {
        notes.result = {EIO};  // the file lost what was written to it
    }
    return static_cast<bool>(notes.result);
}

// Reads up to length bytes of the notes at offset into notes.scratch, from
// the file or from the notes not yet written to it (a note is all in one or
// the other); how many there were.
std::size_t ReadNoteBytes(PageNotes& notes, long long offset, std::size_t length) {
    if (offset >= notes.length) {
        notes.scratch.assign(notes.pending, static_cast<std::size_t>(offset - notes.length), length);
        return notes.scratch.size();
    }
    notes.scratch.resize(length);
    std::size_t got = 0;
    if (const FileResult read = ReadAllAt(notes.fd, notes.scratch, offset, got); !read) notes.result = read;
    return got;
}

void Flush(PageNotes& notes) {
    if (notes.pending.empty() || !notes.result) return;
    notes.result = WriteAllAt(notes.fd, notes.pending, notes.length);
    notes.length += static_cast<long long>(notes.pending.size());
    notes.pending.clear();
}

std::size_t HomeSlot(const PageNotes& notes, long long number) {
    // Fibonacci hashing: the top bits of the product, which spread numbers
    // that follow one another.
    return static_cast<std::size_t>((static_cast<unsigned long long>(number) * 0x9E3779B97F4A7C15ULL) >>
                                    (64 - notes.slotBits));
}

// The slot that holds number, with the offset of its note, or else the free
// slot where it goes, with offset -1. False after a failure.
bool Probe(PageNotes& notes, long long number, std::size_t& slot, long long& offset) {
    const std::size_t slots = std::size_t{1} << notes.slotBits;
    slot = HomeSlot(notes, number);
    // At most half the slots are taken, so a free one comes.
    for (;;) {
        const std::size_t run = std::min(ProbeSlots, slots - slot);
        if (!ReadSlots(notes, slot, run)) return false;
        for (std::size_t at = 0; at < run; ++at, ++slot) {
            const long long held = Field(notes.scratch.data(), 2 * at);
            if (held == 0 || held == number) {
                offset = held == 0 ? -1 : Field(notes.scratch.data(), 2 * at + 1);
                return true;
            }
        }
        if (slot == slots) slot = 0;
    }
}

void Insert(PageNotes& notes, long long number, long long offset) {
    // A number just looked for and not found goes to the free slot found.
    std::size_t slot = notes.freeSlot;
    long long found = 0;
    const bool known = number == notes.freeNumber;
    notes.freeNumber = 0;
    if (!known && !Probe(notes, number, slot, found)) return;
    notes.scratch.clear();
    Append(notes.scratch, number);
    Append(notes.scratch, offset);
    notes.result = WriteAllAt(notes.indexFd, notes.scratch, static_cast<long long>(slot * SlotBytes));
}

// An index of 2^bits free slots in place of the one there was.
bool OpenIndex(PageNotes& notes, int bits) {
    const int fd = OpenScratchFile(notes.result);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>((std::size_t{1} << bits) * SlotBytes)) != 0) {
        notes.result = {errno};
        close(fd);
        return false;
    }
    notes.indexFd = fd;
    notes.slotBits = bits;
    notes.freeNumber = 0;
    return true;
}

// The index of every note kept so far.
void BuildIndex(PageNotes& notes) {
    int bits = FewestSlotBits;
    while ((1LL << bits) < notes.count * 4) ++bits;
    if (!OpenIndex(notes, bits)) return;
    std::string block;
    long long blockStart = 0;  // the offset of block in the notes
    for (long long offset = 0; offset < notes.length && notes.result;) {
        if (offset + static_cast<long long>(HeaderBytes) > blockStart + static_cast<long long>(block.size())) {
            block.resize(ScanBytes);
            std::size_t got = 0;
            if (const FileResult read = ReadAllAt(notes.fd, block, offset, got); !read) notes.result = read;
            if (notes.result && got < HeaderBytes) notes.result = {EIO};
            if (!notes.result) return;
            block.resize(got);
            blockStart = offset;
        }
        const char* header = block.data() + (offset - blockStart);
        Insert(notes, Field(header, 0), offset);
        offset += static_cast<long long>(HeaderBytes) + Field(header, 3) + Field(header, 4);
    }
}

// Twice the slots, so that at most half of them stay taken.
void Grow(PageNotes& notes) {
    const int oldFd = notes.indexFd;
    const long long oldBytes = (1LL << notes.slotBits) * static_cast<long long>(SlotBytes);
    if (!OpenIndex(notes, notes.slotBits + 1)) return;
    std::string block;
    for (long long offset = 0; offset < oldBytes && notes.result; offset += static_cast<long long>(block.size())) {
        block.resize(static_cast<std::size_t>(std::min<long long>(ScanBytes, oldBytes - offset)));
        std::size_t got = 0;
        if (const FileResult read = ReadAllAt(oldFd, block, offset, got); !read) notes.result = read;
        if (notes.result && got < block.size()) notes.result = {EIO};
        for (std::size_t at = 0; at < block.size() && notes.result; at += SlotBytes) {
            const long long number = Field(block.data() + at, 0);
            if (number != 0) Insert(notes, number, Field(block.data() + at, 1));
        }
    }
    close(oldFd);
}

bool ReadNote(PageNotes& notes, long long offset, PageNote& note) {
    // Most notes are short enough to be read at once.
    const std::size_t got = ReadNoteBytes(notes, offset, HeaderBytes + ShortTexts);
    if (notes.result && got < HeaderBytes) notes.result = {EIO};
    if (!notes.result) return false;
    const char* header = notes.scratch.data();
    note.number = Field(header, 0);
    note.index = Field(header, 1);
    note.line = Field(header, 2);
    const auto nameLength = static_cast<std::size_t>(Field(header, 3));
    const auto departmentLength = static_cast<std::size_t>(Field(header, 4));
    const std::size_t texts = nameLength + departmentLength;
    std::size_t start = HeaderBytes;
    if (HeaderBytes + texts > got) {
        const std::size_t more = ReadNoteBytes(notes, offset + static_cast<long long>(HeaderBytes), texts);
        if (notes.result && more < texts) notes.result = {EIO};
        if (!notes.result) return false;
        start = 0;
    }
    note.name.assign(notes.scratch, start, nameLength);
    note.department.assign(notes.scratch, start + nameLength, departmentLength);
    return true;
}

}  // namespace

void KeepNote(PageNotes& notes, const PageNote& note) {
    if (!notes.result) return;
    if (notes.fd < 0 && (notes.fd = OpenScratchFile(notes.result)) < 0) return;
    const long long offset = notes.length + static_cast<long long>(notes.pending.size());
    for (long long value : {note.number, note.index, note.line, static_cast<long long>(note.name.size()),
                            static_cast<long long>(note.department.size())}) {
        Append(notes.pending, value);
    }
    notes.pending += note.name;
    notes.pending += note.department;
    ++notes.count;
    if (notes.slotBits > 0) {
        if (notes.count * 2 > (1LL << notes.slotBits)) Grow(notes);
        if (notes.result) Insert(notes, note.number, offset);
    }
    if (notes.pending.size() >= PendingBytes) Flush(notes);
}

bool FindNote(PageNotes& notes, long long number, PageNote& note) {
    if (notes.count == 0 || !notes.result) return false;
    if (notes.slotBits == 0) {
        Flush(notes);
        BuildIndex(notes);
    }
    std::size_t slot = 0;
    long long offset = -1;
    if (!notes.result || !Probe(notes, number, slot, offset)) return false;
    if (offset < 0) {
        notes.freeNumber = number;
        notes.freeSlot = slot;
        return false;
    }
    return ReadNote(notes, offset, note);
}

void CloseNotes(PageNotes& notes) {
    for (int fd : {notes.fd, notes.indexFd}) {
        if (fd >= 0) close(fd);
    }
    notes = PageNotes{};
}

}  // namespace vrt
