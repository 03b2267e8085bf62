#include "storage/PageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "common/Numbers.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"

namespace vrt {

namespace {

// The byte where record n starts; none when n is not a record number or the
// record's end would lie beyond the largest file offset.
bool RecordOffset(const PageFile& file, long long n, long long& offset) {
    if (n < 1 || file.recordLength < 1 || n > std::numeric_limits<off_t>::max() / file.recordLength) return false;
    offset = (n - 1) * file.recordLength;
    return true;
}

}  // namespace

FileResult OpenPageFile(PageFile& file, const std::string& name, int rowCount, int columnCount) {
    ClosePageFile(file);
    file.fileName = name;
    file.recordLength = RecordLength(rowCount, columnCount);
    file.rowCount = rowCount;
    file.columnCount = columnCount;
    if (!IsPlainFileName(name)) return {EINVAL};
    std::string path = ResolveFileName(name);
    file.fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file.fd >= 0) return {};
    int error = errno;
    if (error == EACCES || error == EROFS || error == EPERM) file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd >= 0) file.writeError = error;
    return {error};
}

void ClosePageFile(PageFile& file) {
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    file.writeError = 0;
}

bool IsOpen(const PageFile& file) { return file.fd >= 0; }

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
    return WriteAllAt(file.fd, bytes, offset);
}

FileResult CopyRecords(PageFile& file, long long from, long long to, long long count) {
    if (file.fd < 0) return {EBADF};
    if (file.writeError != 0) return {file.writeError};
    if (count < 1 || from == to) return {};
    long long source = 0, target = 0, last = 0;
    if (!RecordOffset(file, from, source) || !RecordOffset(file, to, target) ||
        !RecordOffset(file, std::max(from, to) + count, last)) {
        return {EFBIG};
    }
    const long long length = count * file.recordLength;
    if (target + length > FileLength(file)) {
        const int error = posix_fallocate(file.fd, 0, static_cast<off_t>(target + length));
        // Where reserving is not possible (not a regular file) the writes report.
        if (error == ENOSPC || error == EDQUOT || error == EFBIG) return {error};
    }
    // Towards the end of the file the copy runs back to front, so that no
    // byte is overwritten before it has been read.
    constexpr long long ChunkBytes = 1 << 20;
    std::string chunk;
    for (long long done = 0; done < length;) {
        const long long size = std::min(ChunkBytes, length - done);
        const long long at = target > source ? length - done - size : done;
        chunk.assign(static_cast<std::size_t>(size), '\0');
        std::size_t got = 0;
        if (FileResult read = ReadAllAt(file.fd, chunk, source + at, got); !read) return read;
        if (FileResult written = WriteAllAt(file.fd, chunk, target + at); !written) return written;
        done += size;
    }
    return {};
}

FileResult SyncPageFile(PageFile& file) {
    if (file.fd < 0) return {EBADF};
    if (fdatasync(file.fd) != 0) return {errno};
    return {};
}

long long FileLength(const PageFile& file) {
    struct stat status {};
    if (file.fd < 0 || fstat(file.fd, &status) != 0) return 0;
    return static_cast<long long>(status.st_size);
}

long long PageCount(long long fileLength, long long recordLength) {
    if (fileLength <= 0 || recordLength <= 0) return 1;
    long long pages = static_cast<long long>(RoundHalfEven(static_cast<double>(fileLength) / recordLength));
    return pages < 1 ? 1 : pages;
}

}  // namespace vrt
