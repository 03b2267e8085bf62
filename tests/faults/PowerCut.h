#pragma once
// What a power cut leaves of a writing path: its calls are recorded
// (support/CallRecord.h) with the files they would free kept aside, and the
// working folder is then put back, in place, to what was on the disk just
// after one of them. A file holds its writes up to its last fsync or
// fdatasync by then (none: what it held before the path, or nothing); a
// name made, renamed or removed stands only once the folder was synced after
// it. Every file keeps its inode, as the journal's entries name files by it.

#include <map>
#include <string>
#include <vector>

#include "support/CallRecord.h"

namespace vrt {

// The regular files of the working folder: each name's file, each file's bytes.
struct FolderState {
    std::map<std::string, FileId> names;
    std::map<FileId, std::string> bytes;
};
FolderState ReadFolderState();

// A folder on the file system of the working folder for the files a
// recorded path frees, removed with them at the end.
struct KeptFiles {
    std::string path;
    KeptFiles();
    ~KeptFiles();
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;
};

// The numbers of the calls that brought something to disk: the syncs that
// succeeded.
std::vector<long long> SyncPoints(const std::vector<RecordedCall>& calls);

// Puts the working folder, as the recorded path left it (before being the
// folder before the path), back to what a power cut just after call at
// leaves; at -1 is before the first call.
void CutPowerAfter(const FolderState& before, const std::vector<RecordedCall>& calls, long long at);

}  // namespace vrt
