#include "storage/journal/LayoutChangeFiles.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "storage/DatabaseLayout.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"

namespace vrt {

namespace {

bool IsFile(const std::string& name, unsigned long long device, unsigned long long inode) {
    struct stat status {};
    return !name.empty() && lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<unsigned long long>(status.st_dev) == device &&
           static_cast<unsigned long long>(status.st_ino) == inode;
}

bool HoldsBytesOf(const std::string& name, unsigned long long hash) {
    std::string bytes;
    return !name.empty() && ReadParameterBytes(name, bytes) && HashBytes(bytes) == hash;
}

bool IsRegular(const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool WriterEnded(const std::string& name) {
    const long writer = ReplacementWriter(name);
    return writer > 0 && kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
}

}  // namespace

LayoutChangeSet LayoutChangeSetOf(const std::string& name) {
    LayoutChangeSet set{TemporaryPartName(name, NewLayoutPart), TemporaryPartName(name, NewPagesPart),
                        TemporaryPartName(name, OldPagesPart)};
    if (!IsPartOf(set, name)) return {};
    return set;
}

bool IsPartOf(const LayoutChangeSet& set, const std::string& name) {
    return !name.empty() && (name == set.layout || name == set.pages || name == set.kept);
}

LayoutChangeState StateOfChange(const JournalEntry& entry) {
    const LayoutChangeSet set = LayoutChangeSetOf(entry.tempName);
    LayoutChangeState state;
    state.pagesNamed = IsFile(entry.pageFile, entry.device, entry.inode);
    state.pagesAside = IsFile(set.pages, entry.device, entry.inode);
    state.layoutNamed = HoldsBytesOf(entry.parameterFile, entry.parameterHash);
    state.layoutAside = HoldsBytesOf(set.layout, entry.parameterHash);
    state.oldNamed = IsFile(entry.pageFile, entry.device, entry.oldInode);
    state.oldKept = IsFile(set.kept, entry.device, entry.oldInode);
    return state;
}

bool CanFinish(const LayoutChangeState& state) {
    return (state.pagesNamed || state.pagesAside) && (state.layoutNamed || state.layoutAside);
}

// The new parameter file is written, and on disk, before the new page file
// is begun, and goes first when the change is given up: a set without it is
// of no change that can still be finished.
CutOffSet WeighCutOffSet(const LayoutChangeSet& set, const std::string& pageFileName) {
    std::string bytes;
    DatabaseLayout layout;
    layout.parameterFileName = set.layout;
    if (!ReadParameterBytes(set.layout, bytes) || !LayoutFromBytes(bytes, layout).empty() ||
        layout.pageFileName.empty()) {
        return CutOffSet::Leftover;
    }
    if (pageFileName.empty() || layout.pageFileName != pageFileName) return CutOffSet::Elsewhere;
    // The old page file's second name is made before the entry and goes
    // only once the new parameter file is in place: without it the change
    // was never entered. With it, only a new page file that has left its
    // temporary name can have met the old parameter file.
    if (IsRegular(set.pages) || !IsRegular(set.kept)) return CutOffSet::Here;
    return CutOffSet::Elsewhere;
}

std::vector<LayoutChangeSet> EndedLayoutChangeSets() {
    std::vector<LayoutChangeSet> sets;
    DIR* folder = opendir(".");
    if (folder == nullptr) return sets;
    while (const dirent* item = readdir(folder)) {
        const std::string name = item->d_name;
        const LayoutChangeSet set = LayoutChangeSetOf(name);
        if (set.layout.empty() || !WriterEnded(name)) continue;
        const bool known = std::any_of(sets.begin(), sets.end(),
                                       [&set](const LayoutChangeSet& other) { return other.layout == set.layout; });
        if (!known) sets.push_back(set);
    }
    closedir(folder);
    return sets;
}

}  // namespace vrt
