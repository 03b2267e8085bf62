#include "data/history/ForgetBefore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/history/lines/JournalLines.h"
#include "data/history/lines/LocalTime.h"
#include "data/source/DatabaseHold.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/journal/Journal.h"

namespace vrt {

namespace {

constexpr long long CopyBytes = 1 << 20;

// Where the entries to keep start, and how many there are of each.
struct Cut {
    long long offset = 0;
    long long dropped = 0;
    long long kept = 0;
};

FileResult FindCut(const Journal& journal, long long time, Cut& cut) {
    LineReader reader;
    ReadFromStart(reader, journal);
    cut.offset = journal.length;
    JournalEntry entry;
    long long start = 0;
    while (NextEntry(reader, entry, start)) {
        if (cut.kept == 0 && entry.time < time) {
            ++cut.dropped;
            continue;
        }
        if (cut.kept++ == 0) cut.offset = start;
    }
    return reader.result;
}

// The journal's bytes from the cut on, as a new file in its place with its
// permissions. renamed says whether it took the journal's name (the sync of
// the folder may yet have failed).
FileResult WriteKept(const Journal& journal, const Cut& cut, bool& renamed) {
    struct stat status {};
    if (fstat(journal.fd, &status) != 0) return {errno};
    ReplacementFile file;
    if (FileResult begun = BeginReplacement(file, journal.fileName); !begun) return begun;
    if (fchmod(file.fd, status.st_mode & 07777) != 0) file.result = {errno};
    std::string block;
    for (long long offset = cut.offset; file.result && offset < journal.length;) {
        block.resize(static_cast<std::size_t>(std::min(CopyBytes, journal.length - offset)));
        std::size_t got = 0;
        if (const FileResult read = ReadAllAt(journal.fd, block, offset, got); !read) file.result = read;
        if (got < block.size() && file.result) file.result = {EIO};  // cut short while it was read
        AppendToReplacement(file, block);
        offset += static_cast<long long>(block.size());
    }
    const FileResult finished = FinishReplacement(file);
    renamed = file.renamed;
    return finished;
}

}  // namespace

int ForgetBefore(const Database& database, long long time, std::ostream& err) {
    // The lock keeps the editor and every other writer away until the new
    // journal is in place: what they appended to the old one would be lost.
    if (!HoldDatabase(database, LockHolder::DataForget, "history", "nothing is dropped", err)) return ExitRefused;
    Journal journal;
    const FileResult opened = OpenJournal(journal, database.layout.parameterFileName, false);
    const std::string shown = Printable(
        IsOpen(journal) ? journal.fileName : ResolveFileName(JournalFileName(database.layout.parameterFileName)));
    Cut cut;
    bool renamed = false;
    FileResult result = opened;
    if (result && IsOpen(journal)) result = FindCut(journal, time, cut);
    if (result && cut.dropped > 0) result = WriteKept(journal, cut, renamed);
    CloseJournal(journal);
    if (!result && !renamed) {
        err << "vrt-data: history: " << shown << ": " << FileErrorText(result.error) << "; nothing is dropped\n";
        return ExitRefused;
    }
    err << "vrt-data: history: " << Counted(cut.dropped, "entry", "entries") << " before " << LocalTimeText(time)
        << " dropped from " << shown << ", " << Counted(cut.kept, "entry", "entries") << " kept";
    if (!result) {
        err << "; but the folder could not be brought to disk (" << FileErrorText(result.error)
            << "), and a power cut may yet bring the old journal back\n";
        return ExitRefused;
    }
    err << "\n";
    return ExitSuccess;
}

}  // namespace vrt
