#include "data/check/CheckLeftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <vector>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/source/DataJournal.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"
#include "storage/journal/LayoutChangeFiles.h"

namespace vrt {

namespace {

struct FileState {
    bool exists = false;
    bool regular = false;
    long long length = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

FileState StateOf(const std::string& name) {
    struct stat status {};
    FileState state;
    if (lstat(name.c_str(), &status) != 0) return state;
    state.exists = true;
    state.regular = S_ISREG(status.st_mode);
    state.length = state.regular ? static_cast<long long>(status.st_size) : 0;
    state.device = static_cast<unsigned long long>(status.st_dev);
    state.inode = static_cast<unsigned long long>(status.st_ino);
    return state;
}

// Whether the parameter file is the one setup wrote in the change: the new
// database is then whole.
bool HoldsNewLayout(const JournalEntry& entry) {
    if (!IsPlainFileName(entry.parameterFile)) return false;
    int error = 0;
    const int fd = OpenRegularFile(ResolveFileName(entry.parameterFile), O_RDONLY, error);
    if (fd < 0) return false;
    struct stat status {};
    std::string bytes;
    bool read = fstat(fd, &status) == 0;
    if (read) {
        bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        read = ReadAllAt(fd, bytes, 0, got) && got == bytes.size();
    }
    close(fd);
    return read && HashBytes(bytes) == entry.parameterHash;
}

// What putting right the cut-off layout change of the entry does with a
// file of its set.
std::string LayoutChangeWords(const JournalEntry& entry, const std::string& name, const std::string& journal) {
    const LayoutChangeSet set = LayoutChangeSetOf(entry.tempName);
    const LayoutChangeState state = StateOfChange(entry);
    const std::string pages = Printable(entry.pageFile);
    const std::string parameters = Printable(entry.parameterFile);
    const std::string cutOff = "a layout change cut off (see " + journal + ")";
    if (CanFinish(state)) {
        if (name == set.pages) return "the new page file of " + cutOff + ": check --repair puts it in place of " + pages;
        if (name == set.layout) {
            return "the new parameter file of " + cutOff + ": check --repair puts it in place of " + parameters;
        }
        return "the old pages of " + pages + ", kept while " + cutOff + " was made; the new pages are whole, and " +
               "check --repair deletes them";
    }
    if (name == set.kept && !state.oldNamed) {
        return "the pages of " + pages + ", set aside in " + cutOff + ": check --repair puts them back as " + pages;
    }
    return "left by " + cutOff + " that is to be undone: check --repair deletes it, and " + parameters + " and " +
           pages + " stay as they are";
}

// What the next start does with a file of a layout change's set that no
// entry to be settled names, once its writer has ended; "" when it leaves
// the file alone.
std::string CutOffSetWords(const LeftoverContext& context, const std::string& name, const std::string& process) {
    const LayoutChangeSet set = LayoutChangeSetOf(name);
    const std::string left = "left by a layout change cut off before it was entered (" + process + " has ended)";
    switch (WeighCutOffSet(set, context.pageFile)) {
    case CutOffSet::Here:
        return left + ": check --repair deletes it, and " + Printable(context.parameterFile) + " and " +
               Printable(ResolveFileName(context.pageFile)) + " stay as they are";
    case CutOffSet::Leftover: return left + "; nothing needs it, and check --repair deletes it";
    case CutOffSet::Elsewhere: break;
    }
    return "";
}

// What putting the cut-off change right does with the file of its entry;
// "" when the file now at that name is not the one the change made or set
// aside.
std::string ChangeWords(const LeftoverContext& context, const std::string& name, const FileState& file) {
    const JournalEntry& entry = context.last;
    const std::string journal = Printable(JournalFile(context.parameterFile));
    if (entry.kind == EntryKind::Layout && entry.detail == LayoutChanged) {
        return IsPartOf(LayoutChangeSetOf(entry.tempName), name) ? LayoutChangeWords(entry, name, journal) : "";
    }
    if (name != entry.tempName) return "";
    if (entry.kind == EntryKind::Layout) {
        if (entry.oldInode == 0 || !file.regular || file.inode != entry.oldInode) return "";
        const std::string pages = Printable(ResolveFileName(entry.pageFile));
        if (HoldsNewLayout(entry)) {
            return "the old pages of " + pages + ", which setup set aside to overwrite the database; the new database " +
                   "is whole, and check --repair deletes them";
        }
        return "the pages of " + pages + ", which setup set aside in a change cut off (see " + journal +
               "): check --repair puts them back as " + pages;
    }
    const bool replacement =
        entry.kind == EntryKind::Insert || entry.kind == EntryKind::Delete || entry.kind == EntryKind::Replace;
    if (!replacement || !file.regular || file.device != entry.device || file.inode != entry.inode) return "";
    const std::string pages = Printable(ResolveFileName(context.pageFile));
    return "the new page file of a change cut off (see " + journal + "), which never took the place of " + pages +
           ": check --repair deletes it, and " + pages + " stays as it is";
}

// A database of the folder, whose pages a temporary file may be.
struct FolderDatabase {
    std::string parameterFile;
    std::string pageFile;  // the spelling on disk, or the layout's name
    FileState page;
};

// Every database whose layout vrt takes, the one checked first.
std::vector<FolderDatabase> FolderDatabases(const std::vector<std::string>& names, const std::string& checked) {
    std::vector<FolderDatabase> databases;
    for (const std::string& name : names) {
        if (name.size() < 4 || UpperCase(name.substr(name.size() - 4)) != ".VRT") continue;
        DatabaseLayout layout;
        layout.parameterFileName = name;
        if (!LoadParameterFile(layout).empty() || layout.pageFileName.empty()) continue;
        const std::string pageFile = ResolveFileName(layout.pageFileName);
        FolderDatabase database{name, pageFile, StateOf(pageFile)};
        if (name == checked) {
            databases.insert(databases.begin(), database);
        } else {
            databases.push_back(database);
        }
    }
    return databases;
}

// Why the file may hold the only copy of the database's pages, and what to
// do with it; "" when it cannot. A writer still at work is thought to
// replace a page file only while that file is there.
std::string OnlyCopyWords(const FolderDatabase& database, const FileState& file, bool ended) {
    const std::string holds = "it holds " + Counted(file.length, "byte");
    const std::string pages = Printable(database.pageFile);
    std::string state;
    if (!database.page.exists) {
        state = "is missing";
    } else if (!database.page.regular) {
        state = "is " + FileErrorText(NotRegularReason(database.pageFile));
    } else if (ended && database.page.length == 0) {
        state = "is empty";
    }
    if (!state.empty()) {
        return holds + " while " + pages + " " + state + ", and may be the only copy of " +
               Printable(database.parameterFile) + "'s pages: do not delete it; if it is that page file, rename it to " +
               pages;
    }
    if (!ended || file.length <= database.page.length) return "";
    return holds + ", more than the " + std::to_string(database.page.length) + " of " + pages +
           ", and may hold pages found nowhere else: do not delete it; if it is " + Printable(database.parameterFile) +
           "'s page file, set " + pages + " aside and rename this one to " + pages;
}

// The words for a temporary file that may hold the only copy of pages of a
// database of the folder (or of one whose layout is not there to tell);
// "" when it holds nothing, or every page file holds as much.
std::string OnlyCopyWords(const std::vector<FolderDatabase>& databases, const FileState& file, bool ended) {
    if (!file.regular || file.length == 0) return "";
    if (databases.empty()) {
        if (!ended) return "";
        return "it holds " + Counted(file.length, "byte") +
               " and may be the only copy of a database's pages: do not delete it before you know whose they are";
    }
    for (const FolderDatabase& database : databases) {
        if (std::string words = OnlyCopyWords(database, file, ended); !words.empty()) return words;
    }
    return "";
}

}  // namespace

int CheckLeftovers(const LeftoverContext& context, std::ostream& out) {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    const std::vector<FolderDatabase> databases = FolderDatabases(names, context.parameterFile);
    int reported = 0;
    for (const std::string& name : names) {
        const long writer = ReplacementWriter(name);
        if (writer <= 0) continue;
        const FileState file = StateOf(name);
        std::string words;
        if (context.cutOff) words = ChangeWords(context, name, file);
        const bool ended = kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
        const std::string process = "process " + std::to_string(writer);
        if (words.empty() && ended && !LayoutChangeSetOf(name).layout.empty()) {
            words = CutOffSetWords(context, name, process);
        }
        const std::string writing = ended ? "left by a write that was cut off (" + process + " has ended)"
                                          : "being written by " + process + ", which is still running";
        // A writer still at work is left alone unless its file may be all
        // that is left of the pages.
        if (words.empty()) {
            if (const std::string onlyCopy = OnlyCopyWords(databases, file, ended); !onlyCopy.empty()) {
                words = writing + "; " + onlyCopy;
            } else if (ended) {
                words = writing + "; the file it was to replace is whole, and this one can be deleted";
            }
        }
        if (words.empty()) continue;
        out << Printable(name) << ": " << words << "\n";
        ++reported;
    }
    return reported;
}

}  // namespace vrt
