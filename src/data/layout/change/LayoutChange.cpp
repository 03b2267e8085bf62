/*
 * Takes a layout plan through a chain of checks and steps that stops at the first failure, and
 * turns the outcome into an exit status and lines on err. The database is opened, the plan checked
 * against it, the lock taken and marks in the way counted before any new layout file exists; then
 * the new files are built, entered in the journal and renamed into place. Until the journal's
 * entry is in, a failure is answered by removing the new files; after it, the result of the
 * renames decides what is said. The list of removed rows and columns runs through these steps, and
 * the page counts in it feed both the refusal and the line of success.
 */
#include "data/layout/change/LayoutChange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <ostream>
#include <vector>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/layout/change/LayoutFiles.h"
#include "data/layout/change/LayoutPages.h"
#include "data/layout/change/PlanFit.h"
#include "data/source/DataJournal.h"
#include "data/source/DataSource.h"
#include "data/source/DatabaseHold.h"
#include "storage/FileNames.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"

namespace vrt {

namespace {

constexpr const char* Said = "vrt-data: layout: ";
constexpr const char* NothingChanged = "nothing is changed";

std::string LineName(const DatabaseLayout& old, const RemovedLine& line) {
    // Line numbers count from 1 and titles from 0, so row 3 asks for title 2 and gives "row 3
    // (EVENING)", or plain "row 3" when it has no title.
    const std::string title = line.row ? RowTitle(old, line.number - 1) : ColumnTitle(old, line.number - 1);
    const std::string name = (line.row ? "row " : "column ") + std::to_string(line.number);
    return title.empty() ? name : name + " (" + title + ")";
}

bool Refuse(std::ostream& err, const std::vector<std::string>& problems) {
    // One line for each problem, then the closing line. The result is false in every case, so that
    // a check can return the call itself.
    for (const std::string& problem : problems) err << Said << problem << "\n";
    err << Said << NothingChanged << "\n";
    return false;
}

bool Refuse(std::ostream& err, const std::string& problem) { return Refuse(err, std::vector<std::string>{problem}); }

std::string Failure(const std::string& fileName, const std::string& what, int error) {
    // The error text follows what directly, so what brings its own ": " at the end, or is empty
    // when the name and the error say enough.
    return Printable(fileName) + ": " + what + FileErrorText(error);
}

// The page file made empty where there is none, as vrt would make it, so
// that its lock keeps editors away while the change is made.
bool MakePageFile(const std::string& parameterFile, Database& database, std::ostream& err) {
    if (database.fd >= 0) return true;
    int error = 0;
    const int fd = OpenRegularFile(database.pageFileName, O_RDWR | O_CREAT, error);
    if (fd < 0) return Refuse(err, Failure(database.pageFileName, "", error));
    // This descriptor only served to create the file. The database is opened anew, so that its
    // fields describe the file that now exists.
    close(fd);
    std::string problem;
    if (!OpenDatabaseAsItIs(parameterFile, database, problem)) return Refuse(err, problem);
    return true;
}

// What holds the change off once the database is held alone.
bool Writable(const Database& database, std::ostream& err) {
    // An empty page file passes, as 0 leaves no remainder. With 100-byte records, 1050 bytes leave
    // 50 over and are refused, since those bytes belong to no whole page that could be rebuilt.
    if (database.fileLength % database.recordLength != 0) {
        return Refuse(err, Printable(database.pageFileName) + ": " + Counted(database.fileLength, "byte") +
                               ", not a whole number of " + std::to_string(database.recordLength) +
                               "-byte pages; run vrt-data check --repair first");
    }
    // A file its owner keeps from being written is not replaced either.
    for (const std::string& name : {database.pageFileName, ResolveFileName(database.layout.parameterFileName)}) {
        // A rename asks for write permission on the folder, not on the file it replaces, so
        // without this check a read-only file would be replaced all the same.
        if (access(name.c_str(), W_OK) != 0) return Refuse(err, Failure(name, "", errno));
    }
    return true;
}

// The marks of the rows and columns to be removed; refused when there are
// any and the plan does not force their removal.
bool MarksMayGo(const PageSource& source, const Database& database, const LayoutPlan& plan,
                std::vector<RemovedLine>& lines, std::ostream& err) {
    // With force the lines go on uncounted; their page counts are then filled in while the pages
    // are rebuilt.
    if (lines.empty() || plan.force) return true;
    if (const FileResult counted = CountMarkedLines(source, database.layout, lines); !counted) {
        return Refuse(err, Failure(database.pageFileName, "", counted.error));
    }
    // Every marked line is gathered before refusing, so that one run names them all.
    std::vector<std::string> marked;
    for (const RemovedLine& line : lines) {
        if (line.pages == 0) continue;
        marked.push_back(LineName(database.layout, line) + " is marked on " + Counted(line.pages, "page") +
                         "; --force removes it");
    }
    // Nothing to count while the pages are written.
    if (marked.empty()) lines.clear();
    return marked.empty() || Refuse(err, marked);
}

mode_t ModeOf(const std::string& name) {
    struct stat status {};
    // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640. A file
    // that cannot be asked gets 0644.
    return stat(name.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644;
}

// "vrt-data: T.VRT: layout changed: 2 rows, 4 columns; 1000 pages kept".
std::string Changed(const Database& database, const LayoutPlan& plan, long long pages,
                    const std::vector<RemovedLine>& lines) {
    // The counts come from the new layout, but the removed lines are named from the old one, the
    // only layout in which their numbers and titles still stand.
    std::string text = "vrt-data: " + Printable(database.layout.parameterFileName) + ": layout changed: " +
                       Counted(plan.layout.rowCount, "row") + ", " + Counted(plan.layout.columnCount, "column") +
                       "; " + Counted(pages, "page") + " kept";
    std::string dropped;
    for (const RemovedLine& line : lines) {
        if (line.pages == 0) continue;
        dropped += (dropped.empty() ? "" : ", ") + LineName(database.layout, line) + " on " + Counted(line.pages, "page");
    }
    return dropped.empty() ? text : text + "; marks removed: " + dropped;
}

// What the renames came to, said as the status and the words.
int Placed(Placing placing, const LayoutFiles& files, const std::string& changed, std::ostream& err) {
    switch (placing) {
    case Placing::Done: err << changed << "\n"; return ExitSuccess;
    case Placing::KeptLeft:
        err << changed << "\n"
            << Said << Failure(files.failedOn, "the old pages' second name cannot be removed: ", files.error)
            << "; the next start removes it\n";
        return ExitSuccess;
    case Placing::Unsynced:
        // The file failed on is left out here: the folder's sync is taken under the parameter
        // file's name, which would mislead.
        err << changed << ", but the folder could not be brought to disk: " << FileErrorText(files.error)
            << "; a power cut may yet take it back\n";
        return ExitRefused;
    case Placing::TakenBack:
        Refuse(err, Failure(files.failedOn, "the new file cannot take its place: ", files.error));
        return ExitRefused;
    case Placing::Left: break;
    }
    // Not said through Refuse, whose closing line would claim that nothing is changed while the
    // files may stand between old and new.
    err << Said << Failure(files.failedOn, "the new file cannot take its place: ", files.error)
        << ", and the old files could not be put back; the next start finishes or undoes the change\n";
    return ExitRefused;
}

int Apply(const std::string& parameterFile, const LayoutPlan& plan, Database& database, LayoutFiles& files,
          std::ostream& err) {
    std::string error;
    if (!OpenDatabase(parameterFile, database, error)) {
        err << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    DatabaseLayout newLayout = plan.layout;
    newLayout.parameterFileName = database.layout.parameterFileName;
    // Encoded once: the bytes checked against the plan are the ones written to the new file and
    // hashed for the journal.
    const std::string newBytes = EncodeParameterFile(newLayout);
    // Comes before the page file may be created, so that a plan that does not fit leaves no empty
    // page file behind.
    if (const std::vector<std::string> problems = PlanProblems(database, plan, newBytes); !problems.empty()) {
        Refuse(err, problems);
        return ExitRefused;
    }
    if (!MakePageFile(parameterFile, database, err)) return ExitRefused;
    // Held until the process ends: no editor opens the database meanwhile.
    if (!HoldDatabase(database, LockHolder::DataLayout, "layout", NothingChanged, err)) return ExitRefused;
    if (!Writable(database, err)) return ExitRefused;
    // Opened before any new layout file is made, so that a journal that cannot be opened stops the
    // change with nothing to remove.
    if (const FileResult opened = OpenJournal(files.journal, parameterFile, true); !opened) {
        Refuse(err, Failure(JournalFile(parameterFile), "", opened.error) + "; no change is made without its entry, " +
                        "and " + Printable(database.layout.parameterFileName) + " and " +
                        Printable(database.pageFileName) + " are left as they were");
        return ExitRefused;
    }
    const PageSource source{database.fd, PagesHeld(database.fileLength, database.recordLength),
                            static_cast<std::size_t>(database.recordLength)};
    std::vector<RemovedLine> lines = RemovedLines(database.layout, plan);
    if (!MarksMayGo(source, database, plan, lines, err)) return ExitRefused;

    files.parameterFile = ResolveFileName(database.layout.parameterFileName);
    files.pageFile = database.pageFileName;
    // On failure it has already removed what it made, so nothing is given up here.
    if (const FileResult created =
            CreateLayoutFiles(files, newBytes, ModeOf(files.parameterFile), ModeOf(files.pageFile));
        !created) {
        Refuse(err, Failure(files.failedOn, "no new file can be written: ", created.error));
        return ExitRefused;
    }
    if (const FileResult written = WriteRebuiltPages(source, MapRecords(database.layout, plan), database.layout,
                                                     lines, files.pagesFd);
        !written) {
        // The rebuild knows only the descriptor it writes to, so both new files have to be removed
        // here.
        GiveUpLayoutFiles(files);
        Refuse(err, Failure(files.pageFile, "the new page file cannot be written: ", written.error));
        return ExitRefused;
    }
    // Holds only what is known here; kind, file names and the new page file's device and inode are
    // added when the change is entered.
    JournalEntry entry;
    entry.row = plan.layout.rowCount;
    entry.column = plan.layout.columnCount;
    entry.oldPages = source.pages;
    // The same number as before: pages are rebuilt under the new layout, none added or dropped.
    entry.newPages = source.pages;
    struct stat old {};
    if (fstat(database.fd, &old) == 0) entry.oldInode = static_cast<unsigned long long>(old.st_ino);
    entry.parameterHash = HashBytes(newBytes);
    entry.oldLayout = database.parameterSeen.bytes;
    // Made before the renames, so that nothing is left to fail once they are made.
    const std::string changed = Changed(database, plan, source.pages, lines);
    if (const FileResult entered = EnterLayoutChange(files, entry); !entered) {
        // Entering also syncs the new files and links the old pages, so the file failed on tells
        // whether the journal or one of those steps stopped it.
        const bool journal = files.failedOn == files.journal.fileName;
        Refuse(err, journal ? Failure(files.failedOn, "the change cannot be entered: ", entered.error) +
                                  "; " + Printable(files.parameterFile) + " and " + Printable(files.pageFile) +
                                  " are left as they were"
                            : Failure(files.failedOn, "the new files cannot be brought to disk: ", entered.error));
        return ExitRefused;
    }
    // files goes in by reference, so Placed reads the failed file and error as the renames left
    // them.
    return Placed(PutLayoutFilesInPlace(files), files, changed, err);
}

}  // namespace

int ApplyLayoutPlan(const std::string& parameterFile, const LayoutPlan& plan, std::ostream& err) {
    // Made now: when memory has run out, there may be none for them.
    const std::string outOfMemory = std::string(Said) + "out of memory while changing " + Printable(parameterFile);
    const std::string notMade = outOfMemory + "; " + NothingChanged + "\n";
    const std::string leftToNextStart = outOfMemory + "; the next start finishes or undoes the change\n";
    // Both stand outside the try block, so that the handler can see how far the change came and
    // the closing calls below run after success, refusal and lack of memory alike.
    Database database;
    LayoutFiles files;
    // Stays refused when memory runs out, as Apply then returns no status.
    int status = ExitRefused;
    try {
        status = Apply(parameterFile, plan, database, files, err);
    } catch (const std::bad_alloc&) {
        // Once entered, the change is the next start's to finish.
        if (!files.entered) GiveUpLayoutFiles(files);
        err << (files.entered ? leftToNextStart : notMade);
    }
    CloseLayoutFiles(files);
    CloseDatabase(database);
    return status;
}

}  // namespace vrt
