#include "storage/PageFileEnd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "storage/FileCalls.h"
#include "storage/FileWrites.h"

namespace vrt {

namespace {

// The file's bytes from offset up to length, where it holds them.
std::string BytesBetween(int fd, long long offset, long long length) {
    std::string bytes(static_cast<std::size_t>(std::max(0LL, length - offset)), '\0');
    std::size_t got = 0;
    ReadAllAt(fd, bytes, offset, got);
    bytes.resize(got);
    return bytes;
}

// What every entry of a change at the end holds: the page file itself,
// named by device and inode, and the page counts before and after.
FileResult NameTheFile(const PageFile& file, EntryKind kind, long long n, long long newLength, JournalEntry& entry) {
    struct stat status {};
    if (fstat(file.fd, &status) != 0) return {errno};
    entry.kind = kind;
    entry.page = n;
    entry.device = static_cast<unsigned long long>(status.st_dev);
    entry.inode = static_cast<unsigned long long>(status.st_ino);
    entry.tempName.clear();
    entry.oldPages = PageCount(static_cast<long long>(status.st_size), file.recordLength);
    entry.newPages = PageCount(newLength, file.recordLength);
    return {};
}

// The file as it was: oldLength bytes, old from offset on, on disk.
bool PutBack(int fd, long long oldLength, long long offset, const std::string& old) {
    if (Calls().ftruncate(fd, static_cast<off_t>(oldLength)) != 0) return false;
    if (!old.empty() && !WriteAllAt(fd, old, offset)) return false;
    return Calls().fdatasync(fd) == 0;
}

// The entry goes in, then the change is made and synced. When a call fails
// the file is put back, oldLength long with old from offset on, and the
// change is entered as not made; a file that cannot be put back keeps the
// entry, which the window's next change looks at again and finishes.
template <typename Change>
FileResult MadeAfterEntry(PageFile& file, JournalEntry& entry, long long oldLength, long long offset,
                          const std::string& old, Change change) {
    file.journalFailed = false;
    const bool entering = IsOpen(file.journal);
    if (entering) {
        if (FileResult entered = AppendEntry(file.journal, entry); !entered) {
            file.journalFailed = true;
            return entered;
        }
    }
    FileResult result = change();
    if (result) result = SyncPageFile(file);
    if (result) return result;
    if (!PutBack(file.fd, oldLength, offset, old)) {
        file.journal.settledLength = -1;
    } else if (entering) {
        AppendCancel(file.journal, entry.seq);
    }
    return result;
}

FileResult Reserve(int fd, long long offset, long long length) {
    return {Calls().fallocate(fd, static_cast<off_t>(offset), static_cast<off_t>(length))};
}

FileResult Cut(int fd, long long length) {
    if (Calls().ftruncate(fd, static_cast<off_t>(length)) != 0) return {errno};
    return {};
}

}  // namespace

bool MadeAtEnd(const JournalEntry& entry) {
    return (entry.kind == EntryKind::Insert || entry.kind == EntryKind::Delete) && entry.tempName.empty();
}

FileResult AppendAtEnd(PageFile& file, long long n, const std::string& bytes, JournalEntry& entry) {
    if (file.fd < 0) return {EBADF};
    if (file.writeError != 0) return {file.writeError};
    const long long oldLength = FileLength(file);
    const long long offset = (n - 1) * file.recordLength;
    if (FileResult named = NameTheFile(file, EntryKind::Insert, n, offset + file.recordLength, entry); !named) {
        return named;
    }
    entry.after = bytes;
    // A part record that counts as no page is written over, as a copy of
    // the file leaves it out: kept here, to be put back.
    const std::string old = BytesBetween(file.fd, offset, oldLength);
    return MadeAfterEntry(file, entry, oldLength, offset, old, [&]() -> FileResult {
        // A full disk refuses the change before a byte of the record is written.
        if (FileResult reserved = Reserve(file.fd, offset, file.recordLength); !reserved) return reserved;
        return WriteAllAt(file.fd, bytes, offset);
    });
}

FileResult CutAtEnd(PageFile& file, long long n, JournalEntry& entry) {
    if (file.fd < 0) return {EBADF};
    if (file.writeError != 0) return {file.writeError};
    const long long oldLength = FileLength(file);
    const long long start = (n - 1) * file.recordLength;
    if (FileResult named = NameTheFile(file, EntryKind::Delete, n, start, entry); !named) return named;
    // The record as it reads: a part record with the zeros it reads as.
    PageRecord record;
    ReadRecord(file, n, record);
    entry.before = EncodeRecord(record);
    const std::string old = BytesBetween(file.fd, start, oldLength);
    return MadeAfterEntry(file, entry, oldLength, start, old, [&] { return Cut(file.fd, start); });
}

EndChange StateOfEndChange(int fd, const JournalEntry& entry, long long recordLength) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || static_cast<unsigned long long>(status.st_dev) != entry.device ||
        static_cast<unsigned long long>(status.st_ino) != entry.inode || entry.page < 1 || recordLength < 1) {
        return EndChange::Elsewhere;
    }
    const long long length = static_cast<long long>(status.st_size);
    const long long start = (entry.page - 1) * recordLength;
    const long long end = start + recordLength;
    if (entry.kind == EntryKind::Delete) {
        if (length == start) return EndChange::Whole;
        if (length < start || length > end) return EndChange::Elsewhere;
        // What is left of the record is what the entry took out.
        const std::string left = BytesBetween(fd, start, length);
        return entry.before.compare(0, left.size(), left) == 0 ? EndChange::CutOff : EndChange::Elsewhere;
    }
    // Between the old file and the new one the file counts the pages of
    // either, and ends at the record's end at most.
    const long long pages = PageCount(length, recordLength);
    if (static_cast<long long>(entry.after.size()) != recordLength || length > end ||
        (pages != entry.oldPages && pages != entry.newPages)) {
        return EndChange::Elsewhere;
    }
    return length == end && BytesBetween(fd, start, end) == entry.after ? EndChange::Whole : EndChange::CutOff;
}

FileResult FinishEndChange(int fd, const JournalEntry& entry, long long recordLength) {
    const long long start = (entry.page - 1) * recordLength;
    FileResult result;
    if (entry.kind == EntryKind::Delete) {
        result = Cut(fd, start);
    } else {
        struct stat status {};
        if (fstat(fd, &status) != 0) return {errno};
        result = Reserve(fd, start, recordLength);
        // A reservation refused may have lengthened the file in part.
        if (!result) {
            Cut(fd, static_cast<long long>(status.st_size));
            return result;
        }
        result = WriteAllAt(fd, entry.after, start);
    }
    if (result && Calls().fdatasync(fd) != 0) result = {errno};
    return result;
}

}  // namespace vrt
