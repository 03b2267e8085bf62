/*
 * Treats the page file as records of one length without a header, page n starting at (n - 1) *
 * recordLength. OpenPageFile sets the shape and descriptor that the other functions work from.
 * WriteRecord changes one record in place and leaves the sync to SyncPageFile. InsertRecord and
 * DeleteRecord describe the new contents as pieces, which ReplacePageFile writes to a second file
 * whose descriptor then replaces the old one.
 */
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

// Writes the pieces to a new file beside the old, takes the old one's lock
// and permissions to it, and renames it over the old one.
FileResult ReplacePageFile(PageFile& file, const std::vector<Piece>& pieces) {
    if (file.fd < 0) return {EBADF};
    // A rename needs rights on the folder only, so without this test a file that refuses writing
    // would be replaced all the same.
    if (file.writeError != 0) return {file.writeError};
    long long length = 0;
    for (const Piece& piece : pieces) {
        length += piece.bytes != nullptr ? static_cast<long long>(piece.bytes->size()) : piece.length;
    }
    struct stat status {};
    if (fstat(file.fd, &status) != 0) return {errno};
    std::string tempName;
    const int fd = CreateTemporaryFile(tempName);
    if (fd < 0) return {errno};
    FileResult result;
    if (fchmod(fd, status.st_mode & 07777) != 0) result = {errno};
    // A full disk refuses the change before anything is written.
    if (result && length > 0) {
        // posix_fallocate refuses a length of 0, which the new file has when the only page is
        // deleted.
        if (const int error = Calls().fallocate(fd, 0, static_cast<off_t>(length)); error != 0) result = {error};
    }
    if (result) result = WritePieces(file.fd, fd, pieces);
    if (result && Calls().fsync(fd) != 0) result = {errno};
    // Locked before the rename, or another program could claim the new file in between; the old
    // lock lasts until its descriptor is closed below.
    if (result && file.lockHolder != LockHolder::Nobody && TryLock(fd, file.lockHolder) == LockState::HeldElsewhere) {
        result = {EWOULDBLOCK};
    }
    if (result && Calls().rename(tempName.c_str(), file.path.c_str()) != 0) result = {errno};
    if (!result) {
        close(fd);
        Calls().unlink(tempName.c_str());
        return result;
    }
    SyncFolder();
    close(file.fd);
    file.fd = fd;
    return {};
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
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    file.writeError = 0;
    file.lockHolder = LockHolder::Nobody;
}

bool IsOpen(const PageFile& file) { return file.fd >= 0; }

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

// Inserting at 2 of 3 pages joins record 1, the new one and records 2 to 3; n = count + 1 appends.
// An empty file counts as one page, so inserting at 1 there writes the new record and a record of
// zeros after it.
FileResult InsertRecord(PageFile& file, long long n, const PageRecord& page) {
    const long long count = PageCount(file);
    long long offset = 0;
    if (n < 1 || n > count + 1) return {EINVAL};
    if (!RecordOffset(file, count + 2, offset)) return {EFBIG};
    const std::string bytes = EncodeRecord(page);
    if (static_cast<long long>(bytes.size()) != file.recordLength) return {EINVAL};
    return ReplacePageFile(file, {OldRecords(file, 1, n - 1), Piece{0, 0, &bytes}, OldRecords(file, n, count - n + 1)});
}

FileResult DeleteRecord(PageFile& file, long long n) {
    const long long length = FileLength(file);
    long long start = 0;
    if (!RecordOffset(file, n, start)) return {EINVAL};
    if (start >= length) return {};
    const long long end = std::min(length, start + file.recordLength);
    // With records of 100 bytes in a file of 250, deleting page 2 keeps bytes 0-99 and 200-249;
    // deleting page 3 drops the 50 bytes held and leaves 200.
    const long long kept = end - start < file.recordLength ? 0 : length - end;
    return ReplacePageFile(file, {Piece{0, start, nullptr}, Piece{end, kept, nullptr}});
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
