#include "data/check/CheckCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/check/CheckLeftovers.h"
#include "data/check/CheckWords.h"
#include "data/check/PageChecks.h"
#include "data/check/PageRepair.h"
#include "data/source/DataJournal.h"
#include "data/source/DataSource.h"
#include "data/source/DatabaseHold.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"
#include "storage/journal/LayoutChangeFiles.h"

namespace vrt {

namespace {

// The file's first line without its line end, read no further than a file
// name can reach. False, with error set, when the file cannot be read.
bool ReadFirstLine(const std::string& fileName, std::string& line, int& error) {
    const int fd = OpenRegularFile(fileName, O_RDONLY, error);
    if (fd < 0) return false;
    std::string bytes;
    char buffer[512];
    error = 0;
    while (bytes.find('\n') == std::string::npos && bytes.size() <= LongestFileName + 1) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return error == 0;
}

// Reports what is wrong with the pointer file. named is the parameter file
// it names when that exists, else "".
void CheckPointerFile(const std::string& pointerFile, std::string& named, int& problems, std::ostream& out) {
    std::string line;
    int error = 0;
    if (!ReadFirstLine(pointerFile, line, error)) {
        const bool refused = error == ELOOP || error == NotRegularFile;
        Problem(out, pointerFile, refused ? "is " + FileErrorText(error) + " (vrt does not read it)"
                                          : "cannot be read: " + FileErrorText(error));
        ++problems;
        return;
    }
    if (line.empty()) return;
    if (!IsPlainFileName(line)) {
        Problem(out, pointerFile, "its first line \"" + Printable(line.substr(0, LongestFileName)) +
                                      (line.size() > LongestFileName ? "...\"" : "\"") +
                                      " names a path or is not a plain file name (vrt ignores it)");
        ++problems;
        return;
    }
    const std::optional<std::string> found = FindFileIgnoringCase(line);
    if (!found) {
        Problem(out, pointerFile, "names \"" + Printable(line) + "\", which does not exist (vrt shows no data)");
        ++problems;
        return;
    }
    named = *found;
}

// Reports a layout that vrt refuses, and control bytes in the titles. False
// when the layout cannot be used, so that the page file cannot be read.
bool CheckParameterFile(const std::string& parameterFile, DatabaseLayout& layout, int& problems, std::ostream& out) {
    layout.parameterFileName = parameterFile;
    const std::string refusal = LoadParameterFile(layout);
    if (!refusal.empty()) {
        Problem(out, parameterFile, "vrt refuses it: " + refusal);
        ++problems;
        return false;
    }
    if (layout.pageFileName.empty()) {
        Problem(out, parameterFile, "names no page file (vrt shows no data)");
        ++problems;
        return false;
    }
    const struct {
        const char* what;
        const std::vector<std::string>& titles;
    } lists[] = {{"row", layout.rowTitles}, {"column", layout.columnTitles}};
    for (const auto& list : lists) {
        for (std::size_t i = 0; i < list.titles.size(); ++i) {
            const std::string controls = ControlBytes(list.titles[i], true);
            if (controls.empty()) continue;
            Problem(out, parameterFile,
                    std::string(list.what) + " " + std::to_string(i + 1) + " title " + QuotedBytes(TrimBlanks(list.titles[i])) +
                        ": " + controls + " (change the title in vrt's setup)");
            ++problems;
        }
    }
    return true;
}


// Checks the page file and, with repair, puts a repaired one in its place.
// problems counts those found before, in the pointer and parameter files.
int CheckAndRepair(const CheckOptions& options, Database& database, int problems, ReplacementFile& replacement,
                   Journal& journal, std::ostream& out, std::ostream& err) {
    const std::string pageFile = Printable(database.pageFileName);
    const bool repair = options.repair && database.fd >= 0;
    // The lock taken here keeps the editor away until the repair is done.
    if (repair && !HoldDatabase(database, LockHolder::DataRepair, "check", "nothing is repaired", err)) {
        return ExitRefused;
    }
    // A page file its owner keeps from being written is not replaced either.
    if (repair && access(database.pageFileName.c_str(), W_OK) != 0) {
        err << "vrt-data: " << pageFile << ": " << std::strerror(errno) << "; nothing is repaired\n";
        return ExitRefused;
    }
    PageFindings found;
    CheckLength(database, found, out);
    const bool undecided = found.partialBytes > 0 && options.partial == PartialRecord::Unset;
    const bool writing = repair && !undecided;
    if (writing && !BeginReplacement(replacement, database.pageFileName)) {
        err << "vrt-data: " << pageFile << ": no repaired file can be written: " << std::strerror(replacement.result.error)
            << "\n";
        return ExitRefused;
    }
    const long long keptLength =
        options.partial == PartialRecord::Cut ? database.fileLength - found.partialBytes : database.fileLength;
    std::string error;
    if (!CheckPages(database, found, writing ? &replacement : nullptr, keptLength, out, error)) {
        if (writing) AbandonReplacement(replacement);
        err << "vrt-data: " << pageFile << ": " << error << "\n";
        return ExitRefused;
    }
    if (found.Count() == 0) {
        if (writing) AbandonReplacement(replacement);
        if (problems > 0) return ExitProblemsFound;
        out << Printable(database.layout.parameterFileName) << ": no problems\n";
        return ExitSuccess;
    }
    if (!repair) return ExitProblemsFound;
    if (undecided) {
        err << "vrt-data: " << pageFile << ": its last record is not whole; choose --partial pad to fill it with "
            << "zero bytes or --partial cut to drop it\n";
        return ExitRefused;
    }
    if (options.partial == PartialRecord::Pad && found.partialBytes > 0) {
        AppendToReplacement(replacement,
                            std::string(static_cast<std::size_t>(database.recordLength - found.partialBytes), '\0'));
    }
    if (!OpenJournalForChange(journal, database.layout.parameterFileName, "nothing is repaired", err)) {
        AbandonReplacement(replacement);
        return ExitRefused;
    }
    const long long oldPages = PagesHeld(database.fileLength, database.recordLength);
    FileResult entered;
    std::string backup;
    const FileResult installed = InstallRepair(replacement, database.fd, backup, [&] {
        entered = EnterNewPageFile(journal, replacement, RepairDone, oldPages,
                                   PagesHeld(replacement.length, database.recordLength));
        return entered;
    });
    if (!installed && !replacement.renamed) {
        const std::string failed = entered ? pageFile + ": the repaired file could not take its place: "
                                           : Printable(journal.fileName) + ": the repair cannot be entered: ";
        err << "vrt-data: " << failed << std::strerror(installed.error) << "; the old file is as it was\n";
        return ExitRefused;
    }
    out << pageFile << ": repaired: " << RepairWords(found, database, options.partial) << "; the old file is kept as "
        << Printable(backup) << "\n";
    if (!installed) {
        err << "vrt-data: " << pageFile << ": the repaired file is in place, but the folder could not be brought to "
            << "disk: " << std::strerror(installed.error) << "; a power cut may yet take it back\n";
        return ExitRefused;
    }
    return problems > 0 ? ExitProblemsFound : ExitSuccess;
}

// A repair that runs out of memory leaves no part of its file behind.
int CheckPageFile(const CheckOptions& options, Database& database, int problems, std::ostream& out, std::ostream& err) {
    // Made now: when memory has run out, there may be none for it.
    const std::string outOfMemory = "vrt-data: out of memory while checking " + Printable(database.pageFileName) + "\n";
    ReplacementFile replacement;
    Journal journal;
    int status = ExitRefused;
    try {
        status = CheckAndRepair(options, database, problems, replacement, journal, out, err);
    } catch (const std::bad_alloc&) {
        AbandonReplacement(replacement);
        err << outOfMemory;
    }
    CloseJournal(journal);
    return status;
}

// Reports a journal that vrt-data cannot use, and a change in it that was
// cut off, which a repair finishes or undoes here. context learns that change,
// for the temporary files.
void CheckJournal(const CheckOptions& options, LeftoverContext& context, int& problems, std::ostream& out) {
    const std::string journalFile = JournalFile(context.parameterFile);
    if (const int reason = NotRegularReason(journalFile); reason != 0) {
        Problem(out, journalFile, "is " + FileErrorText(reason) + " (vrt-data does not use it, and changes nothing of "
                                      "the database while it is)");
        ++problems;
        return;
    }
    const Recovery recovery = RecoverDatabase(context.parameterFile, options.repair ? RecoveryMode::Act : RecoveryMode::Report);
    if (!recovery.needed) return;
    // "A change cut off ..." as a line of check's, after the file's name.
    std::string said = recovery.message;
    said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
    if (recovery.done) {
        Problem(out, journalFile, said);
        return;
    }
    ++problems;
    Problem(out, journalFile,
            said + (options.repair ? " (" + Printable(recovery.fileName) + ": " + FileErrorText(recovery.error) + ")"
                                   : " (check --repair puts it right)"));
    Journal journal;
    context.cutOff = OpenJournal(journal, context.parameterFile, false) && LastEntry(journal, context.last);
    CloseJournal(journal);
}

}  // namespace

int CheckDatabase(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    if (options.partial != PartialRecord::Unset && !options.repair) {
        err << "vrt-data: check: --partial goes with --repair\n";
        return ExitRefused;
    }
    int problems = 0;
    std::string parameterFile;
    const std::optional<std::string> pointerFile = FindFileIgnoringCase(PointerFileName);
    if (pointerFile) CheckPointerFile(*pointerFile, parameterFile, problems, out);
    // F5 in vrt refuses to write through a link or into a special file.
    if (const std::string exportFile = ResolveFileName(ExportFileName); NotRegularReason(exportFile) != 0) {
        Problem(out, exportFile, "is " + FileErrorText(NotRegularReason(exportFile)) + " (vrt does not write it)");
        ++problems;
    }
    if (!options.database.empty()) {
        std::string error;
        if (!FindParameterFile(options.database, parameterFile, error)) {
            problems += CheckLeftovers({}, out);
            err << "vrt-data: " << error << "\n";
            return ExitRefused;
        }
    } else if (parameterFile.empty()) {
        problems += CheckLeftovers({}, out);
        if (problems > 0) return ExitProblemsFound;
        err << "vrt-data: " << (pointerFile ? Printable(*pointerFile) + ": names no current database"
                                            : std::string("no ") + PointerFileName + " here names a current database")
            << "; give a parameter file name\n";
        return ExitRefused;
    }
    DatabaseLayout layout;
    if (!CheckParameterFile(parameterFile, layout, problems, out)) {
        problems += CheckLeftovers({}, out);
        if (options.repair) err << "vrt-data: " << Printable(parameterFile) << ": nothing is repaired without a layout\n";
        return ExitProblemsFound;
    }
    // The change cut off is put right first, so that the temporary files and
    // the pages are looked at as it leaves them.
    LeftoverContext context;
    context.parameterFile = parameterFile;
    context.pageFile = layout.pageFileName;
    CheckJournal(options, context, problems, out);
    problems += CheckLeftovers(context, out);
    if (context.cutOff && context.last.kind == EntryKind::Layout && context.last.detail == LayoutChanged) {
        // Between a layout change's renames the page file is of one layout
        // and the parameter file of the other: the pages are checked once
        // the change is finished.
        const LayoutChangeState state = StateOfChange(context.last);
        if (state.pagesNamed != state.layoutNamed) {
            Problem(out, ResolveFileName(layout.pageFileName),
                    "not checked: it and " + Printable(parameterFile) + " are of two layouts until the change cut " +
                        "off is finished");
            return ExitProblemsFound;
        }
    }
    Database database;
    std::string error;
    if (!OpenDatabaseAsItIs(parameterFile, database, error)) {
        err << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    const int status = CheckPageFile(options, database, problems, out, err);
    CloseDatabase(database);
    return status;
}

}  // namespace vrt
