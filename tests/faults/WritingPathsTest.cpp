// Every path that writes a file, swept over every single failure of its
// file calls (see FaultSweep.h), on one small database: three pages of two
// rows by three columns.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <sstream>

#include "FaultSweep.h"
#include "LayoutChangePlan.h"
#include "data/check/CheckCommand.h"
#include "data/import/ImportCommand.h"
#include "data/layout/change/LayoutChange.h"
#include "editor/EditorRun.h"
#include "grid/GridDrawing.h"
#include "setup/SetupRun.h"
#include "storage/FileNames.h"
#include "storage/PageFile.h"
#include "storage/ParameterFile.h"
#include "storage/PointerFile.h"
#include "storage/journal/Journal.h"
#include "storage/journal/Recovery.h"
#include "viewer/ViewerRun.h"

namespace vrt {

// Must stay in the namespace of WritingPath and outside the unnamed one: GoogleTest finds it by
// argument-dependent lookup, and would otherwise print the parameter as raw bytes.
void PrintTo(const WritingPath& path, std::ostream* out) { *out << path.name; }

namespace {

// T.VRT: marks at columns 9, 13 and 17 of rows 2 and 3, the name line on row 4.
const DatabaseLayout Layout = MakeLayout(2, 8, 3, 4);
// These names are built from Layout, which has to be defined above them because objects in one
// source file are initialised from top to bottom.
const std::string PageFile = Layout.pageFileName;
const std::string ParameterFile = Layout.parameterFileName;
const std::string PointerFile = PointerFileWriteName;
const std::string ExportFile = ExportFileName;

// The pages differ in name, department and marks, so a page that ends up in the wrong place shows
// as a disagreement.
std::vector<PageRecord> Pages() {
    return {TestPage(Layout, "ANN", "WARD 1", {{1, 1}, {2, 3}}), TestPage(Layout, "BO", "OPS", {{1, 2}}),
            TestPage(Layout, "CY", "DESK", {{2, 1}, {2, 2}})};
}

// The database, current, with an earlier text export and a CSV file to import.
void WriteDatabase(const std::string& pages) {
    // A failed ASSERT returns from this function only; the path still runs on the incomplete
    // fixture, with the failure recorded.
    ASSERT_TRUE(WriteParameterFile(Layout));
    WriteFile(PageFile, pages);
    ASSERT_TRUE(WritePointerFile(ParameterFile));
    // With an earlier export in place, a failed export must leave exactly these bytes, not merely
    // no file.
    WriteFile(ExportFile, "an earlier export\r\n");
    WriteFile("in.csv", "name,department,R1/1,R2/3\r\nDEE,LAB,1,1\r\n");
}

void SoundDatabase() { WriteDatabase(PageFileBytes(Pages())); }

// Page 2 with a stray byte in a cell, which a repair blanks.
void DamagedDatabase() {
    std::string pages = PageFileBytes(Pages());
    // Records follow each other without a header, so with record length L the second page starts
    // at index L, and L + 2 is its third byte.
    pages[static_cast<std::size_t>(RecordLength(Layout.rowCount, Layout.columnCount)) + 2] = '\x01';
    WriteDatabase(pages);
}

const std::string JournalFile = JournalFileName(ParameterFile);

// The database with the journal of an earlier change that was made: page
// 1's mark at row 1, column 1.
std::function<void()> Journaled(void (*database)()) {
    return [database] {
        database();
        Journal journal;
        ASSERT_TRUE(OpenJournal(journal, ParameterFile, true));
        JournalEntry mark;
        mark.page = 1;
        mark.row = 1;
        mark.column = 1;
        mark.before = std::string(1, static_cast<char>(EmptyCell));
        mark.after = std::string(1, static_cast<char>(MarkedCell));
        ASSERT_TRUE(AppendEntry(journal, mark));
        CloseJournal(journal);
    };
}

// Every entry of a run made at one time, so that each run writes the same
// journal; who and when are as before once the run is over.
struct FixedClock {
    JournalSource saved = Source();
    FixedClock() {
        Source().now = [] { return 1767500000LL; };
    }
    ~FixedClock() { Source() = saved; }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// How the editor's screen disagrees with the page file: row 24 must count
// the file's pages, and the grid and name line show its record of the
// current page.
std::string ScreenDisagreement(const EditorRun& run) {
    // Called after Finish, when the fault is gone, so reading the page file here cannot itself be
    // made to fail.
    const std::string indicator = run.Row(IndicatorRow);
    long long current = 0;
    long long count = 0;
    if (std::sscanf(indicator.c_str(), "Record %lld of %lld", &current, &count) != 2) return "row 24: " + indicator;
    const std::string bytes = ReadFile(PageFile);
    const long long recordLength = RecordLength(Layout.rowCount, Layout.columnCount);
    const long long pages = PageCount(static_cast<long long>(bytes.size()), recordLength);
    // The range check also protects the offset below: a current page of 0 would give a negative
    // start.
    if (count != pages || current < 1 || current > count) {
        return "row 24 says " + indicator.substr(0, 20) + " of a file of " + std::to_string(pages) + " pages";
    }
    PageRecord page = ZeroPage(Layout.rowCount, Layout.columnCount);
    const std::size_t start = static_cast<std::size_t>((current - 1) * recordLength);
    // A start beyond the end would make substr throw, so an empty record is decoded instead; a
    // short last record is passed on as it is.
    DecodeRecord(start < bytes.size() ? bytes.substr(start, static_cast<std::size_t>(recordLength)) : "", page);
    for (int row = 1; row <= Layout.rowCount; ++row) {
        for (int column = 1; column <= Layout.columnCount; ++column) {
            const bool shown = run.Char(GridScreenRow(row), MarkColumn(Layout, column)) == MarkCharacter;
            // The cast keeps cell bytes of 128 and above from comparing as negative numbers where
            // char is signed.
            const bool stored = static_cast<unsigned char>(page.rowCells[row - 1][column - 1]) == MarkedCell;
            if (shown != stored) {
                const std::string cell = "row " + std::to_string(row) + ", column " + std::to_string(column);
                return cell + (shown ? " shows" : " lacks") + " a mark, unlike page " + std::to_string(current);
            }
        }
    }
    const std::string nameLine = ZerosAsBlanks(page.name) + "  " + ZerosAsBlanks(page.department);
    // Only as many columns as the expected text fills are compared; whatever follows on that row
    // is ignored.
    const std::string shownLine = run.Row(NameLineRow(Layout)).substr(0, nameLine.size());
    if (shownLine != nameLine) return "the name line shows \"" + shownLine + "\", the file holds \"" + nameLine + "\"";
    return "";
}

// How the editor opens the database: alone, as where the file system keeps
// no locks; shared, as the program opens it, with the fault armed once the
// editor runs, or already as it takes the page file's lock.
enum class Opening { Alone, Shared, SharedLocking };

// The page editor on the database: the keys of navigate, then those of act
// with the fault armed, then Esc.
std::function<void(Trial&)> EditorAction(std::vector<std::string> navigate, std::vector<std::string> act,
                                         Opening opening = Opening::Alone) {
    return [navigate, act, opening](Trial& trial) {
        EditorRun run(Layout);
        run.shared = opening != Opening::Alone;
        trial.Prepare();
        if (opening == Opening::SharedLocking) trial.Arm();
        run.Keys(navigate);
        run.Keys(act);
        // Keys typed while a failure buzzes are dropped as typed ahead.
        Pause(run.script, 2000);
        run.Keys({KeyEsc});
        run.beforeKey = [&](const std::string&) {
            if (run.script.keysRead == static_cast<int>(navigate.size())) trial.Arm();
        };
        const bool returned = run.Runs();
        trial.Finish();
        trial.seen.said = run.Row(ScreenRows);
        trial.seen.named = SaysNotWritten(trial.seen.said, trial.path, trial.fault.error);
        trial.seen.disagreement = returned ? ScreenDisagreement(run) : "the editor still ran after Esc";
        if (run.refused) trial.seen.disagreement = "the editor was refused, though no other program holds the lock";
        // The next start finds the journal agreeing with the page file: what
        // the screen showed stays.
        const std::string pages = ReadFile(PageFile);
        const Recovery recovery = RecoverDatabase(ParameterFile);
        if (recovery.needed && trial.seen.disagreement.empty()) {
            trial.seen.disagreement = "the next start says: " + recovery.message;
        }
        if (trial.seen.disagreement.empty() && ReadFile(PageFile) != pages) {
            trial.seen.disagreement = "the next start changed the page file";
        }
    };
}

// Setup creating the database typed, from its menu, with T.VRT current; the
// fault is armed for the last key, the Enter after the last title.
std::function<void(Trial&)> SetupAction(std::string typed, bool overwriting) {
    return [typed, overwriting](Trial& trial) {
        SetupRun run;
        trial.Prepare();
        run.layout = Layout;
        Type(run.script, "2");
        run.Answer(typed);
        // Overwriting brings one more question, so without this answer every later one would go to
        // the wrong prompt.
        if (overwriting) run.Answer("y");
        run.Answers({"2", "10", "3", "8", "A", "B", "x", "y", "z"});
        // Taken only after all answers are queued, since the arming point is counted back from the
        // end of the script.
        const int lastKey = static_cast<int>(run.script.keys.size());
        run.script.beforePoll = [&trial, &run, lastKey] {
            // All keys but the last have been read. Further polls at the same count change
            // nothing, because Arm keeps the first fault.
            if (run.script.keysRead == lastKey - 1) trial.Arm();
        };
        const bool returned = run.Returns(1);
        trial.Finish();
        trial.seen.said = run.Row(ScreenRows);
        trial.seen.named = SaysNotWritten(trial.seen.said, trial.path, trial.fault.error);
        // The program loads the database setup returns; the next start, the one the pointer file names.
        const std::string named = ReadPointerFile().value_or("");
        if (!returned) {
            trial.seen.disagreement = "setup did not return";
        } else if (UpperCase(named) != UpperCase(run.layout.parameterFileName)) {
            trial.seen.disagreement =
                "setup returns " + run.layout.parameterFileName + ", the pointer file names " + named;
        }
    };
}

void ExportText(Trial& trial) {
    ViewerRun run(Layout);
    trial.Prepare();
    // The layout from the parameter file, as the main loop loads it.
    LoadParameterFile(run.layout);
    OpenPageFile(run.pageFile, PageFile, Layout.rowCount, Layout.columnCount, PageAccess::View);
    run.page = ZeroPage(Layout.rowCount, Layout.columnCount);
    run.Keys({KeyF5, KeyEsc});
    run.beforeKey[1] = [&trial] { trial.Arm(); };
    const bool returned = run.Returns();
    trial.Finish();
    trial.seen.said = run.Row(ScreenRows);
    trial.seen.named = SaysNotWritten(trial.seen.said, trial.path, trial.fault.error);
    if (!returned) trial.seen.disagreement = "the viewer still ran after Esc";
}

// What vrt-data's status and messages say.
void TakeDataOutcome(Trial& trial, int status, const std::string& err) {
    trial.seen.said = "status " + std::to_string(status) + ": " + err;
    // With status 0 nothing is read from the messages, so a run that leaves old files behind but
    // reports success fails in CheckRun.
    if (status != 0) trial.seen.named = NamesFileAndReason(err, trial.path, trial.fault.error);
    if (status != 0 && trial.seen.named.empty()) trial.seen.disagreement = "a failure that names no file and reason";
}

// The journal's bytes with each entry's device and inode left out: the file
// system numbers the new page file anew in every run.
void LeaveOutInodes(std::optional<std::string>& bytes) {
    if (!bytes) return;
    std::string kept;
    std::size_t from = 0;
    for (std::size_t end; (end = bytes->find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = bytes->substr(from, end - from);
        JournalEntry entry;
        if (!DecodeEntry(line, entry)) {
            kept += line + "\n";
            continue;
        }
        entry.device = 0;
        entry.inode = 0;
        kept += EncodeEntry(entry);
    }
    *bytes = kept + bytes->substr(from);
}

// How the journal disagrees with the page file: an entry of the page file's
// replacement names the file now at its name, and counts its pages; without
// one, or when it names another file, the page file is as it was.
std::string JournalDisagreement(const Trial& trial) {
    Journal journal;
    JournalEntry last;
    const bool entered = OpenJournal(journal, ParameterFile, false) && LastEntry(journal, last) &&
                         last.kind == EntryKind::Replace;
    CloseJournal(journal);
    const bool unchanged = trial.seen.after.at(PageFile) == trial.seen.before.at(PageFile);
    struct stat page {};
    const bool named = entered && lstat(PageFile.c_str(), &page) == 0 &&
                       static_cast<unsigned long long>(page.st_dev) == last.device &&
                       static_cast<unsigned long long>(page.st_ino) == last.inode;
    if (!named) {
        if (unchanged) return "";
        return entered ? "the page file changed, but the journal's entry names another file"
                       : "the page file changed without an entry in the journal";
    }
    const long long pages = PageCount(page.st_size, RecordLength(Layout.rowCount, Layout.columnCount));
    if (last.newPages == pages) return "";
    return "the journal's entry counts " + std::to_string(last.newPages) + " pages, the page file holds " +
           std::to_string(pages);
}

// What vrt-data's status and messages say, and whether its journal agrees.
void TakeJournaledOutcome(Trial& trial, int status, const std::string& said) {
    TakeDataOutcome(trial, status, said);
    if (trial.seen.disagreement.empty()) trial.seen.disagreement = JournalDisagreement(trial);
    LeaveOutInodes(trial.seen.before.at(JournalFile));
    LeaveOutInodes(trial.seen.after.at(JournalFile));
}

void Import(Trial& trial) {
    TempDirectory folder;
    FixedClock clock;
    std::ostringstream err;
    int status = -1;
    trial.Run([&] { status = ImportPages(ParameterFile, ImportOptions{"in.csv", false}, err); });
    TakeJournaledOutcome(trial, status, err.str());
}

void Repair(Trial& trial) {
    TempDirectory folder;
    FixedClock clock;
    std::ostringstream out, err;
    int status = -1;
    trial.Run([&] { status = CheckDatabase(CheckOptions{"", true, PartialRecord::Unset}, out, err); });
    TakeJournaledOutcome(trial, status, out.str() + err.str());
}

// vrt-data layout, its plan made from the parameter file before the fault
// is armed.
void ChangeLayout(Trial& trial) {
    TempDirectory folder;
    FixedClock clock;
    std::ostringstream err;
    int status = -1;
    trial.Prepare();
    const LayoutPlan plan = LastColumnFirstAndARowMore(ParameterFile);
    trial.Arm();
    status = ApplyLayoutPlan(ParameterFile, plan, err);
    trial.Finish();
    TakeDataOutcome(trial, status, err.str());
}

const std::string PageDown = KeyPageDown;
const std::vector<std::string> Untouched = {ParameterFile, PointerFile};
const std::vector<FileCall> InPlace = {FileCall::Pwrite, FileCall::Fdatasync};
const std::vector<FileCall> Replacing = {FileCall::Open, FileCall::Fallocate, FileCall::Pwrite, FileCall::Fsync,
                                         FileCall::Rename};
// A record put after the last one, or the last cut off, in place.
const std::vector<FileCall> Appending = {FileCall::Pwrite, FileCall::Fdatasync, FileCall::Fallocate};
const std::vector<FileCall> Cutting = {FileCall::Pwrite, FileCall::Fdatasync, FileCall::Ftruncate};
const std::vector<FileCall> Atomic = {FileCall::Open, FileCall::Pwrite, FileCall::Fsync, FileCall::Rename};
// Setup's: the journal's entry synced, and the placeholder for the old pages removed.
const std::vector<FileCall> SetupCalls = {FileCall::Open,      FileCall::Pwrite, FileCall::Fsync,
                                          FileCall::Fdatasync, FileCall::Rename, FileCall::Unlink};

struct EditorKeys {
    std::string name;
    std::vector<std::string> navigate;
    std::vector<std::string> act;
    const std::vector<FileCall>& calls = InPlace;  // the kinds the change makes
};

const EditorKeys EditorChanges[] = {
    {"MarkToggle", {PageDown}, {KeyEnter}},
    {"NameLine", {PageDown}, {KeyTab, "Z", KeyEnter}},
    {"Insert", {PageDown}, {KeyInsert}, Replacing},
    {"Append", {PageDown}, {KeyF2}, Appending},
    {"Delete", {PageDown}, {KeyDelete, "y", KeyEnter}, Replacing},
    {"DeleteLast", {PageDown, PageDown}, {KeyDelete, "y", KeyEnter}, Cutting},
    // Undo and redo, of a change the keys before them made.
    {"UndoMark", {PageDown, KeyEnter}, {KeyCtrlZ}},
    {"RedoMark", {PageDown, KeyEnter, KeyCtrlZ}, {KeyCtrlY}},
    {"UndoDelete", {PageDown, KeyDelete, "y", KeyEnter}, {KeyCtrlZ}, Replacing},
    {"RedoInsert", {PageDown, KeyInsert, KeyCtrlZ}, {KeyCtrlY}, Replacing},
    {"UndoAppend", {PageDown, KeyF2}, {KeyCtrlZ}, Cutting},
    {"UndoDeleteLast", {PageDown, PageDown, KeyDelete, "y", KeyEnter}, {KeyCtrlZ}, Appending},
};

// Each change of the editor alone, and shared as the program opens the
// database, on one that has been edited before: its journal is there, the
// name line's claim is kept on it, and every change takes the change lock
// on it (a new page file also gets the page file's lock).
std::vector<WritingPath> EditorPaths() {
    std::vector<WritingPath> paths;
    for (const EditorKeys& keys : EditorChanges) {
        const std::vector<FileCall>& calls = keys.calls;
        paths.push_back({keys.name, SoundDatabase, EditorAction(keys.navigate, keys.act), {{PageFile}, Untouched},
                         calls, ParameterFile});
        std::vector<FileCall> sharedCalls = calls;
        sharedCalls.push_back(FileCall::FcntlLock);
        if (&calls == &Replacing) sharedCalls.push_back(FileCall::Flock);
        paths.push_back({"Shared" + keys.name, Journaled(SoundDatabase),
                         EditorAction(keys.navigate, keys.act, Opening::Shared), {{PageFile}, Untouched}, sharedCalls,
                         ParameterFile, true});
    }
    // The page file's lock not had as the editor opens the database.
    paths.push_back({"SharedOpening", Journaled(SoundDatabase),
                     EditorAction({PageDown}, {KeyEnter}, Opening::SharedLocking), {{PageFile}, Untouched},
                     {FileCall::Flock}, ParameterFile, true, {FileCall::Flock}});
    return paths;
}

std::vector<WritingPath> WritingPaths() {
    std::vector<WritingPath> paths = EditorPaths();
    const std::vector<WritingPath> others = {
        {"Repair", Journaled(DamagedDatabase), Repair, {{JournalFile}, {PageFile, PageFile + ".bak"}, Untouched},
         {FileCall::Open, FileCall::Pwrite, FileCall::Fsync, FileCall::Fdatasync, FileCall::Link, FileCall::Rename}},
        {"SetupCreate", SoundDatabase, SetupAction("new.vrt", false),
         {{"NEW.@#@", "NEW.VRT", PageFile, ParameterFile}, {PointerFile}}, SetupCalls, "NEW.VRT"},
        {"SetupOverwrite", SoundDatabase, SetupAction("t.vrt", true), {{PageFile, ParameterFile}, {PointerFile}},
         SetupCalls, ParameterFile},
        {"TextExport", SoundDatabase, ExportText, {{ExportFile}, {PageFile, ParameterFile, PointerFile}}, Atomic},
        {"Import", Journaled(SoundDatabase), Import, {{JournalFile}, {PageFile}, Untouched},
         {FileCall::Open, FileCall::Pwrite, FileCall::Fsync, FileCall::Fdatasync, FileCall::Rename}},
        {"LayoutChange", Journaled(SoundDatabase), ChangeLayout, {{PageFile, ParameterFile}, {PointerFile}},
         {FileCall::Open, FileCall::Pwrite, FileCall::Fsync, FileCall::Fdatasync, FileCall::Link, FileCall::Rename,
          FileCall::Unlink, FileCall::Flock, FileCall::FcntlLock},
         ParameterFile},
    };
    paths.insert(paths.end(), others.begin(), others.end());
    return paths;
}

struct FaultSweep : testing::TestWithParam<WritingPath> {};

TEST_P(FaultSweep, EverySingleFailureLeavesTheOldFilesOrTheNewAndSaysWhichIsTrue) {
    // The checks inside are not fatal, so one bad run does not stop the sweep; the summary goes
    // into the test report.
    RecordProperty("sweep", SweepPath(GetParam()));
}

// The path names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(WritingPaths, FaultSweep, testing::ValuesIn(WritingPaths()),
                         [](const testing::TestParamInfo<WritingPath>& info) { return info.param.name; });

}  // namespace
}  // namespace vrt
