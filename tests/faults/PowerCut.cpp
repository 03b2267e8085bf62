/*
 * Works out, from a recorded list of file calls, which names and which bytes had reached the disk
 * by a chosen call, and rebuilds the working folder to match. ReadFolderState has to run before
 * the recorded path does, since both replays start from its result. SyncPoints then gives the
 * indexes at which to cut, and CutPowerAfter does the rebuilding. Names and bytes are replayed
 * apart, because a sync of the folder settles the first and a sync of the file itself the second.
 */
#include "PowerCut.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/TempDirectory.h"

namespace vrt {

namespace {

bool Syncs(const RecordedCall& call) {
    return call.succeeded && (call.kind == FileCall::Fsync || call.kind == FileCall::Fdatasync);
}

// The names as they stood on disk just after call at: those of the folder
// before the path, changed by every call before the last sync of the folder.
std::map<std::string, FileId> DurableNames(const FolderState& before, const std::vector<RecordedCall>& calls,
                                           long long at) {
    // Stays -1 when no folder sync has succeeded by then; the replay below then does nothing and
    // the old names stand.
    long long folderSync = -1;
    for (long long i = 0; i <= at; ++i) {
        const RecordedCall& call = calls[static_cast<std::size_t>(i)];
        if (Syncs(call) && call.folder) folderSync = i;
    }
    std::map<std::string, FileId> names = before.names;
    for (long long i = 0; i < folderSync; ++i) {
        const RecordedCall& call = calls[static_cast<std::size_t>(i)];
        if (!call.succeeded) continue;
        if (call.kind == FileCall::Open && call.created) names[call.name] = call.file;
        // The new name is assigned, not inserted, so a file that already had it loses it, as with
        // a real rename.
        if (call.kind == FileCall::Rename) {
            names.erase(call.name);
            names[call.to] = call.file;
        }
        if (call.kind == FileCall::Unlink) names.erase(call.name);
        if (call.kind == FileCall::Link) names[call.to] = call.file;
    }
    return names;
}

// The bytes of file on disk just after call at: as before the path, with
// the writes up to its last sync by then.
std::string DurableBytes(const FolderState& before, const std::vector<RecordedCall>& calls, long long at,
                         const FileId& file) {
    // With a write at 0, an fsync at 1 and a write at 2, a cut at 2 gives synced = 1, so only the
    // first write is replayed.
    long long synced = -1;
    for (long long i = 0; i <= at; ++i) {
        const RecordedCall& call = calls[static_cast<std::size_t>(i)];
        if (Syncs(call) && call.file == file) synced = i;
    }
    const auto old = before.bytes.find(file);
    std::string bytes = old == before.bytes.end() ? "" : old->second;
    for (long long i = 0; i < synced; ++i) {
        const RecordedCall& call = calls[static_cast<std::size_t>(i)];
        if (!call.succeeded || call.file != file) continue;
        const auto offset = static_cast<std::size_t>(call.offset);
        switch (call.kind) {
        case FileCall::Write:
        case FileCall::Pwrite:
            // A write past the end leaves zeros in the gap: 4 bytes at offset 20 of a 10-byte file
            // make 24 bytes, of which 10 to 19 are zero.
            if (bytes.size() < offset + call.bytes.size()) bytes.resize(offset + call.bytes.size(), '\0');
            bytes.replace(offset, call.bytes.size(), call.bytes);
            break;
        // For this call the recorded offset is the new length, so the file may shrink or grow.
        case FileCall::Ftruncate: bytes.resize(offset, '\0'); break;
        case FileCall::Fallocate:
            bytes.resize(std::max(bytes.size(), offset + static_cast<std::size_t>(call.length)), '\0');
            break;
        default: break;
        }
    }
    return bytes;
}

}  // namespace

FolderState ReadFolderState() {
    FolderState state;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        // is_regular_file follows symbolic links, so a link to a regular file has to be ruled out
        // separately.
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        const std::string name = entry.path().filename().string();
        const FileId file = NamedFile(name);
        state.names[name] = file;
        state.bytes[file] = ReadFile(name);
    }
    return state;
}

KeptFiles::KeptFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrt-kept-XXXXXX").string();
    path = mkdtemp(pattern.data());
}

KeptFiles::~KeptFiles() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::vector<long long> SyncPoints(const std::vector<RecordedCall>& calls) {
    std::vector<long long> points;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (Syncs(calls[i])) points.push_back(static_cast<long long>(i));
    }
    return points;
}

void CutPowerAfter(const FolderState& before, const std::vector<RecordedCall>& calls, long long at) {
    const std::map<std::string, FileId> names = DurableNames(before, calls, at);
    // Every file of the folder joins the ones kept; then the names are made
    // again from them, and each file is given the bytes it held on disk.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        const std::string name = entry.path().filename().string();
        // The result goes unchecked because the kept name may already exist, as when two names
        // share one file; a file needed again but not kept fails the link below.
        link(name.c_str(), KeptName(NamedFile(name)).c_str());
        ASSERT_EQ(unlink(name.c_str()), 0) << name;
    }
    for (const auto& [name, file] : names) {
        ASSERT_EQ(link(KeptName(file).c_str(), name.c_str()), 0) << name << " was not kept";
    }
    // Files are rewritten in place to keep their inodes. What the kept files hold does not matter,
    // as the bytes come from the replay.
    for (const auto& [name, file] : names) {
        const std::string bytes = DurableBytes(before, calls, at, file);
        const int fd = open(name.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(ftruncate(fd, 0), 0);
        EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
}

}  // namespace vrt
