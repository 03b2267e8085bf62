#include "storage/PageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "common/Numbers.h"
#include "storage/FileCalls.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageFileEnd.h"
#include "storage/RegularFiles.h"

namespace vrt {

namespace {

// The byte where record n starts; none when n is not a record number or the
// record's end would lie beyond the largest file offset.
bool RecordOffset(const PageFile& file, long long n, long long& offset) {
    if (n < 1 || file.recordLength < 1 || n > std::numeric_limits<off_t>::max() / file.recordLength) return false;
    offset = (n - 1) * file.recordLength;
    return true;
}

// A piece of the new file: length bytes of the old one from offset, zeros
// where the old one ends first; or, with bytes set, those bytes.
struct Piece {
    long long offset = 0;
    long long length = 0;
    const std::string* bytes = nullptr;
};

constexpr long long CopyBytes = 1 << 20;

FileResult WritePieces(int from, int to, const std::vector<Piece>& pieces) {
    long long at = 0;
    std::string chunk;
    for (const Piece& piece : pieces) {
        if (piece.bytes != nullptr) {
            if (FileResult written = WriteAllAt(to, *piece.bytes, at); !written) return written;
            at += static_cast<long long>(piece.bytes->size());
            continue;
        }
        for (long long done = 0; done < piece.length;) {
            const long long size = std::min(CopyBytes, piece.length - done);
            // Cleared for each chunk: ReadAllAt leaves bytes past the file's end untouched, and
            // they would otherwise repeat the previous chunk.
            chunk.assign(static_cast<std::size_t>(size), '\0');
            std::size_t got = 0;
            if (FileResult read = ReadAllAt(from, chunk, piece.offset + done, got); !read) return read;
            if (FileResult written = WriteAllAt(to, chunk, at); !written) return written;
            done += size;
            at += size;
        }
    }
    return {};
}

// The entry for a replacement of the page file: the new file, complete and
// on disk as tempName, is named so that the next start can tell whether the
// rename was made.
FileResult EnterReplacement(PageFile& file, const ReplacementFile& replacement, JournalEntry& entry) {
    if (!IsOpen(file.journal)) return {};
    struct stat status {};
    if (fstat(replacement.fd, &status) != 0) return {errno};
    entry.device = static_cast<unsigned long long>(status.st_dev);
    entry.inode = static_cast<unsigned long long>(status.st_ino);
    entry.tempName = replacement.tempName;
    entry.newPages = PageCount(replacement.length, file.recordLength);
    return AppendEntry(file.journal, entry);
}

// Writes the pieces to a new file beside the old, takes the old one's lock
// and permissions to it, enters the change in the journal and renames the
// new file over the old one.
FileResult ReplacePageFile(PageFile& file, const std::vector<Piece>& pieces, JournalEntry& entry) {
    file.journalFailed = false;
    if (file.fd < 0) return {EBADF};
    if (file.writeError != 0) return {file.writeError};
    long long length = 0;
    for (const Piece& piece : pieces) {
        length += piece.bytes != nullptr ? static_cast<long long>(piece.bytes->size()) : piece.length;
    }
    struct stat status {};
    if (fstat(file.fd, &status) != 0) return {errno};
    entry.oldPages = PageCount(file);
    ReplacementFile replacement;
    if (FileResult begun = BeginReplacement(replacement, file.path); !begun) return begun;
    replacement.keepOpen = true;
    FileResult& result = replacement.result;
    if (fchmod(replacement.fd, status.st_mode & 07777) != 0) result = {errno};
    // A full disk refuses the change before anything is written.
    if (result && length > 0) {
        if (const int error = Calls().fallocate(replacement.fd, 0, static_cast<off_t>(length)); error != 0) {
            result = {error};
        }
    }
    if (result) result = WritePieces(file.fd, replacement.fd, pieces);
    if (result) replacement.length = length;
    bool entered = false;
    const FileResult finished = FinishReplacement(replacement, [&]() -> FileResult {
        if (file.lockHolder != LockHolder::Nobody) {
            const LockState state = TryLock(replacement.fd, file.lockHolder, file.lockMode);
            if (state != LockState::Taken) return {state == LockState::HeldElsewhere ? EWOULDBLOCK : ENOLCK};
        }
        // The temporary file's name goes to disk before the entry that
        // names it, so that the next start can tell a rename not made.
        FileResult result = IsOpen(file.journal) ? SyncFolder() : FileResult{};
        if (result) result = EnterReplacement(file, replacement, entry);
        file.journalFailed = !result && IsOpen(file.journal);
        entered = result && IsOpen(file.journal);
        return result;
    });
    // Once renamed, the new file is the page file, even when the folder's
    // sync then failed; a rename not made is not to be made at the next start.
    if (replacement.fd >= 0) {
        close(file.fd);
        file.fd = replacement.fd;
    } else if (entered) {
        AppendCancel(file.journal, entry.seq);
    }
    return finished;
}

// The page file replaced by pieces that put bytes in as record n, entered as
// an insertion.
FileResult PutRecordIn(PageFile& file, long long n, const std::string& bytes, const std::vector<Piece>& pieces,
                       const ChangeTag& tag, JournalEntry* written) {
    JournalEntry entry;
    entry.role = tag.role;
    entry.target = tag.target;
    entry.kind = EntryKind::Insert;
    entry.page = n;
    entry.after = bytes;
    const FileResult result = ReplacePageFile(file, pieces, entry);
    if (written != nullptr) *written = entry;
    return result;
}

// A change made in place at the file's end (PageFileEnd.h), entered as
// tagged; written, when given, gets its entry.
template <typename Change>
FileResult AtEnd(const ChangeTag& tag, JournalEntry* written, Change change) {
    JournalEntry entry;
    entry.role = tag.role;
    entry.target = tag.target;
    const FileResult result = change(entry);
    if (written != nullptr) *written = entry;
    return result;
}

// count records of the old file from record first on, as ReadRecord reads
// them.
Piece OldRecords(const PageFile& file, long long first, long long count) {
    return Piece{(first - 1) * file.recordLength, count * file.recordLength, nullptr};
}

}  // namespace

FileResult OpenPageFile(PageFile& file, const std::string& name, int rowCount, int columnCount, PageAccess access) {
    ClosePageFile(file);
    file.fileName = name;
    file.recordLength = RecordLength(rowCount, columnCount);
    file.rowCount = rowCount;
    file.columnCount = columnCount;
    file.access = access;
    if (!IsPlainFileName(name)) return {EINVAL};
    file.path = ResolveFileName(name);
    int error = 0;
    if (access == PageAccess::View) {
        file.fd = OpenRegularFile(file.path, O_RDONLY, error);
        // A missing file is no failure for viewing: the result is success while IsOpen is false,
        // and ReadRecord gives zeros.
        return {error == ENOENT ? 0 : error};
    }
    file.fd = OpenRegularFile(file.path, O_RDWR | O_CREAT, error);
    if (file.fd >= 0) return {};
    if (error == EACCES || error == EROFS || error == EPERM) {
        int readError = 0;
        file.fd = OpenRegularFile(file.path, O_RDONLY, readError);
        if (file.fd >= 0) file.writeError = error;
    }
    // Returned even when the read-only open worked, so a failed result can come with an open file;
    // writeError then blocks changes.
    return {error};
}

void ClosePageFile(PageFile& file) {
    CloseJournal(file.journal);
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    file.writeError = 0;
    file.lockHolder = LockHolder::Nobody;
    file.lockMode = LockMode::Exclusive;
}

bool IsOpen(const PageFile& file) { return file.fd >= 0; }

const std::string& FailedFileName(const PageFile& file) {
    return file.journalFailed ? file.journal.fileName : file.fileName;
}

// Compares device and inode, which belong to the file and not to its name, so a file renamed over
// the open one is noticed even with equal contents. With nothing open, a file that has appeared
// counts as replaced.
bool PageFileReplaced(const PageFile& file) {
    struct stat named {};
    const bool exists = IsPlainFileName(file.fileName) && lstat(ResolveFileName(file.fileName).c_str(), &named) == 0;
    if (file.fd < 0) return exists;
    struct stat opened {};
    return !exists || fstat(file.fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino;
}

// Fills page in every case. A record cut short by the file's end or a read error keeps the bytes
// that were read, zeros after them, and gives false.
bool ReadRecord(PageFile& file, long long n, PageRecord& page) {
    page = ZeroPage(file.rowCount, file.columnCount);
    long long offset = 0;
    if (file.fd < 0 || !RecordOffset(file, n, offset)) return false;
    // What the file does not hold stays 0.
    std::string bytes(static_cast<std::size_t>(file.recordLength), '\0');
    std::size_t got = 0;
    ReadAllAt(file.fd, bytes, offset, got);
    DecodeRecord(bytes, page);
    return got == bytes.size();
}

FileResult WriteRecord(PageFile& file, long long n, const PageRecord& page) {
    if (file.fd < 0) return {EBADF};
    if (file.writeError != 0) return {file.writeError};
    long long offset = 0;
    if (!RecordOffset(file, n, offset)) return {n < 1 ? EINVAL : EFBIG};
    std::string bytes = EncodeRecord(page);
    // A page of another shape would shift every record after it.
    if (static_cast<long long>(bytes.size()) != file.recordLength) return {EINVAL};
    // Writing beyond the end is allowed: the pages skipped over read as zeros, like pages never
    // written.
    return WriteAllAt(file.fd, bytes, offset);
}

FileResult SyncPageFile(PageFile& file) {
    if (file.fd < 0) return {EBADF};
    if (Calls().fdatasync(file.fd) != 0) return {errno};
    return {};
}

namespace {

FileResult WritePageChangeLocked(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                           JournalEntry* written) {
    if (file.fd < 0) return {EBADF};
    if (file.writeError != 0) return {file.writeError};
    PageRecord old;
    ReadRecord(file, n, old);
    const std::string before = EncodeRecord(old);
    const std::string after = EncodeRecord(page);
    if (static_cast<long long>(after.size()) != file.recordLength) return {EINVAL};
    JournalEntry entry;
    entry.role = tag.role;
    entry.target = tag.target;
    entry.page = n;
    std::size_t first = 0;
    while (first < after.size() && before[first] == after[first]) ++first;
    std::size_t last = after.size();
    while (last > first && before[last - 1] == after[last - 1]) --last;
    const std::size_t cells = after.size() - NameWidth - DepartmentWidth;
    if (first == after.size()) {
        entry.seq = 0;  // nothing changes: written as before, with no entry
    } else if (last == first + 1 && first < cells) {
        entry.kind = EntryKind::Mark;
        entry.row = static_cast<int>(first / static_cast<std::size_t>(file.columnCount)) + 1;
        entry.column = static_cast<int>(first % static_cast<std::size_t>(file.columnCount)) + 1;
        entry.before = before.substr(first, 1);
        entry.after = after.substr(first, 1);
    } else if (first >= cells) {
        entry.kind = EntryKind::Fields;
        entry.before = before.substr(cells);
        entry.after = after.substr(cells);
    } else {
        entry.kind = EntryKind::Record;
        entry.before = before;
        entry.after = after;
    }
    const bool entering = first != after.size() && IsOpen(file.journal);
    file.journalFailed = false;
    if (entering) {
        if (FileResult entered = AppendEntry(file.journal, entry); !entered) {
            file.journalFailed = true;
            return entered;
        }
    }
    if (written != nullptr) *written = entry;
    // Only the bytes that changed are written, so that a change made to the
    // record's other bytes meanwhile stays; a record the file does not hold
    // whole is written whole, as it always was.
    const long long offset = (n - 1) * file.recordLength;
    FileResult result;
    if (first == after.size()) {
        result = WriteRecord(file, n, page);
    } else if (offset + file.recordLength <= FileLength(file)) {
        result = WriteAllAt(file.fd, after.substr(first, last - first), offset + static_cast<long long>(first));
    } else {
        result = WriteRecord(file, n, page);
    }
    // A record not written is not to be written at the next start either; one
    // written but not synced shows its new bytes, which the next start keeps.
    if (!result && entering) AppendCancel(file.journal, entry.seq);
    if (result) result = SyncPageFile(file);
    return result;
}

FileResult InsertRecordLocked(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                        JournalEntry* written) {
    const long long count = PageCount(file);
    long long offset = 0;
    if (n < 1 || n > count + 1) return {EINVAL};
    if (!RecordOffset(file, count + 2, offset)) return {EFBIG};
    const std::string bytes = EncodeRecord(page);
    if (static_cast<long long>(bytes.size()) != file.recordLength) return {EINVAL};
    if (n == count + 1) {
        return AtEnd(tag, written, [&](JournalEntry& entry) { return AppendAtEnd(file, n, bytes, entry); });
    }
    return PutRecordIn(file, n, bytes,
                       {OldRecords(file, 1, n - 1), Piece{0, 0, &bytes}, OldRecords(file, n, count - n + 1)}, tag,
                       written);
}

FileResult RestoreRecordLocked(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                         JournalEntry* written) {
    const long long length = FileLength(file);
    long long start = 0;
    if (!RecordOffset(file, n, start) || start > length) return {EINVAL};
    const std::string bytes = EncodeRecord(page);
    if (static_cast<long long>(bytes.size()) != file.recordLength) return {EINVAL};
    if (start == length) {
        return AtEnd(tag, written, [&](JournalEntry& entry) { return AppendAtEnd(file, n, bytes, entry); });
    }
    return PutRecordIn(file, n, bytes,
                       {Piece{0, start, nullptr}, Piece{0, 0, &bytes}, Piece{start, length - start, nullptr}}, tag,
                       written);
}

FileResult DeleteRecordLocked(PageFile& file, long long n, const ChangeTag& tag, JournalEntry* written) {
    const long long length = FileLength(file);
    long long start = 0;
    if (!RecordOffset(file, n, start)) return {EINVAL};
    if (written != nullptr) *written = JournalEntry{};
    if (start >= length) return {};
    // The last record, whole or in part, is cut off the file's end.
    const long long end = start + file.recordLength;
    if (end >= length) return AtEnd(tag, written, [&](JournalEntry& entry) { return CutAtEnd(file, n, entry); });
    JournalEntry entry;
    entry.role = tag.role;
    entry.target = tag.target;
    entry.kind = EntryKind::Delete;
    entry.page = n;
    PageRecord old;
    ReadRecord(file, n, old);
    entry.before = EncodeRecord(old);
    const FileResult result =
        ReplacePageFile(file, {Piece{0, start, nullptr}, Piece{end, length - end, nullptr}}, entry);
    if (written != nullptr) *written = entry;
    return result;
}


// The change made by change with the change lock held, the page file the one
// now at its name.
template <typename Change>
FileResult UnderChangeLock(PageFile& file, Change change) {
    FileResult result = BeginPageChange(file);
    if (result) result = change();
    EndPageChange(file);
    return result;
}

}  // namespace

FileResult WritePageChange(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                           JournalEntry* entry) {
    return UnderChangeLock(file, [&] { return WritePageChangeLocked(file, n, page, tag, entry); });
}

FileResult InsertRecord(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                        JournalEntry* entry) {
    return UnderChangeLock(file, [&] { return InsertRecordLocked(file, n, page, tag, entry); });
}

FileResult RestoreRecord(PageFile& file, long long n, const PageRecord& page, const ChangeTag& tag,
                         JournalEntry* entry) {
    return UnderChangeLock(file, [&] { return RestoreRecordLocked(file, n, page, tag, entry); });
}

FileResult DeleteRecord(PageFile& file, long long n, const ChangeTag& tag, JournalEntry* entry) {
    return UnderChangeLock(file, [&] { return DeleteRecordLocked(file, n, tag, entry); });
}

long long FileLength(const PageFile& file) {
    struct stat status {};
    if (file.fd < 0 || fstat(file.fd, &status) != 0) return 0;
    return static_cast<long long>(status.st_size);
}

// Rounds rather than cuts off: with records of 100 bytes, 260 bytes are 3 pages and 240 are 2. The
// count is at least 1, so an empty or unopened file still has a first page.
long long PageCount(long long fileLength, long long recordLength) {
    if (fileLength <= 0 || recordLength <= 0) return 1;
    long long pages = static_cast<long long>(RoundHalfEven(static_cast<double>(fileLength) / recordLength));
    return pages < 1 ? 1 : pages;
}

long long PageCount(const PageFile& file) { return PageCount(FileLength(file), file.recordLength); }

}  // namespace vrt
