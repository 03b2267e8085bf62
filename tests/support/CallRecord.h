#pragma once
// A record of every call storage makes through Calls() but its locks, in
// order, with what a kill or a power cut in between needs known of it: the
// file each call was on, the bytes written and where, the names a rename, a
// link or an unlink changes. While a RecordingCalls lives the calls are made
// and recorded; the process can be made to end just before a chosen one, as
// a kill would end it; and the files that unlinks and renames would free can
// be kept reachable in a folder of their own, so that a test can put any
// earlier state of the folder together again with every file as the same
// inode.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <compare>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/FileCalls.h"
#include "support/FaultInjection.h"

namespace vrt {

// Which file a call was on: its device and inode.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    auto operator<=>(const FileId&) const = default;
    bool Known() const { return inode != 0; }
    std::string Text() const { return std::to_string(device) + "-" + std::to_string(inode); }
};

inline FileId IdOf(const struct stat& status) {
    return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
}
inline FileId NamedFile(const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 ? IdOf(status) : FileId{};
}
inline FileId OpenFile(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? IdOf(status) : FileId{};
}

struct RecordedCall {
    FileCall kind = FileCall::Count;
    std::string name;       // the name given: open, unlink, and rename's and link's first
    std::string to;         // rename, link
    FileId file;            // the file the call was on (rename: the file renamed, unlink: the one removed)
    FileId replaced;        // rename: what stood at to before, if anything
    bool folder = false;    // a sync of a folder
    bool created = false;   // an open that made the file
    long long offset = 0;   // write, pwrite, fallocate; ftruncate: the new length
    long long length = 0;   // fallocate
    std::string bytes;      // what write and pwrite wrote
    bool succeeded = false;
};

struct CallRecord {
    std::vector<RecordedCall> calls;
    long long endBefore = -1;  // the number of the call, from 0, that the process ends before
    std::string keepIn;        // where files unlinked or renamed over are kept, "" for nowhere
};

inline CallRecord& Record() {
    static CallRecord record;
    return record;
}

// The name a file is kept under in keepIn.
inline std::string KeptName(const FileId& file) { return Record().keepIn + "/" + file.Text(); }

inline RecordedCall& Begin(FileCall kind) {
    CallRecord& record = Record();
    if (record.endBefore == static_cast<long long>(record.calls.size())) std::_Exit(0);
    record.calls.push_back(RecordedCall{});
    record.calls.back().kind = kind;
    return record.calls.back();
}

// Keeps file reachable in keepIn under a link of its own.
inline void Keep(const std::string& name, const FileId& file) {
    if (!Record().keepIn.empty() && file.Known()) link(name.c_str(), KeptName(file).c_str());
}

struct RecordingCalls {
    FileCalls saved = Calls();

    explicit RecordingCalls(long long endBefore = -1, std::string keepIn = "") {
        Record() = CallRecord{{}, endBefore, std::move(keepIn)};
        static FileCalls real;
        real = SystemFileCalls();
        Calls() = FileCalls{
            [](const char* path, int flags, mode_t mode) {
                RecordedCall& call = Begin(FileCall::Open);
                call.name = path;
                const bool existed = NamedFile(path).Known();
                const int fd = real.open(path, flags, mode);
                call.succeeded = fd >= 0;
                if (fd >= 0) call.file = OpenFile(fd);
                call.created = fd >= 0 && !existed;
                return fd;
            },
            [](int fd, const void* bytes, size_t count) -> ssize_t {
                RecordedCall& call = Begin(FileCall::Write);
                call.file = OpenFile(fd);
                call.offset = lseek(fd, 0, SEEK_CUR);
                const ssize_t written = real.write(fd, bytes, count);
                call.succeeded = written >= 0;
                if (written > 0) call.bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(written));
                return written;
            },
            [](int fd, const void* bytes, size_t count, off_t offset) -> ssize_t {
                RecordedCall& call = Begin(FileCall::Pwrite);
                call.file = OpenFile(fd);
                call.offset = offset;
                const ssize_t written = real.pwrite(fd, bytes, count, offset);
                call.succeeded = written >= 0;
                if (written > 0) call.bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(written));
                return written;
            },
            [](int fd) {
                RecordedCall& call = Begin(FileCall::Fsync);
                struct stat status {};
                if (fstat(fd, &status) == 0) {
                    call.file = IdOf(status);
                    call.folder = S_ISDIR(status.st_mode);
                }
                const int result = real.fsync(fd);
                call.succeeded = result == 0;
                return result;
            },
            [](int fd) {
                RecordedCall& call = Begin(FileCall::Fdatasync);
                call.file = OpenFile(fd);
                const int result = real.fdatasync(fd);
                call.succeeded = result == 0;
                return result;
            },
            [](int fd, off_t offset, off_t length) {
                RecordedCall& call = Begin(FileCall::Fallocate);
                call.file = OpenFile(fd);
                call.offset = offset;
                call.length = length;
                const int error = real.fallocate(fd, offset, length);
                call.succeeded = error == 0;
                return error;
            },
            [](int fd, off_t length) {
                RecordedCall& call = Begin(FileCall::Ftruncate);
                call.file = OpenFile(fd);
                call.offset = length;
                const int result = real.ftruncate(fd, length);
                call.succeeded = result == 0;
                return result;
            },
            [](const char* from, const char* to) {
                RecordedCall& call = Begin(FileCall::Rename);
                call.name = from;
                call.to = to;
                call.file = NamedFile(from);
                call.replaced = NamedFile(to);
                if (call.replaced != call.file) Keep(to, call.replaced);
                const int result = real.rename(from, to);
                call.succeeded = result == 0;
                return result;
            },
            [](const char* path) {
                RecordedCall& call = Begin(FileCall::Unlink);
                call.name = path;
                call.file = NamedFile(path);
                Keep(path, call.file);
                const int result = real.unlink(path);
                call.succeeded = result == 0;
                return result;
            },
            [](const char* from, const char* to) {
                RecordedCall& call = Begin(FileCall::Link);
                call.name = from;
                call.to = to;
                const int result = real.link(from, to);
                call.succeeded = result == 0;
                if (result == 0) call.file = NamedFile(to);
                return result;
            },
            // Locks change no file: they are made, not recorded.
            real.flock,
            real.fcntlLock,
        };
    }
    ~RecordingCalls() { Calls() = saved; }
    RecordingCalls(const RecordingCalls&) = delete;
    RecordingCalls& operator=(const RecordingCalls&) = delete;
};

}  // namespace vrt
