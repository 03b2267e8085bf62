#pragma once
// A sweep of one writing path over every single failure of its file calls:
// the path runs once with no fault, which says how many calls of each kind
// it makes and what the files become; then once for each of those calls
// failing with each error (a disk's for the calls that read and write, a
// lock's for the locks), on the same fixture in a fresh folder, and what it
// left on disk and said is held against the two runs.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/FaultInjection.h"

namespace vrt {

// A file's bytes by its name; none when there is no such file.
using Files = std::map<std::string, std::optional<std::string>>;

struct Fault {
    FileCall call = FileCall::Count;  // Count: nothing fails
    long long n = 0;
    int error = 0;
};

// What one run of a path left and said.
struct Observed {
    Files before;  // as the fault was armed
    Files after;
    std::array<long long, static_cast<std::size_t>(FileCall::Count)> counts{};
    bool injected = false;  // whether the call chosen came and failed
    std::string failedOn;   // the file it was made on
    std::string failedLock;  // a record lock call: what it asked for, as LockCallText gives it
    bool failedOnFolder = false;  // whether that was the working folder
    std::string named;  // the file of the path the program said it did not write, giving the reason; "" when none
    std::string said;       // what the program showed or printed, for the messages
    std::string disagreement;  // how the program's screen or state disagrees with the files; "" when not
    std::vector<std::string> temporaries;  // the .vrt-*.tmp files left in the folder
    // Where the path has a database to recover: the files and temporary
    // files once RecoverDatabase has run, as at the next start, what it said,
    // and whether a second one found anything to do.
    Files recovered;
    std::vector<std::string> recoveredTemporaries;
    bool recoveryNeeded = false;
    bool recoveryDone = false;
    std::string recoveryMessage;
    bool recoveredAgain = false;
};

struct WritingPath;

// One run of a path: the fixture is written in the folder the action made,
// the fault is armed for the part of the action that writes, and the files
// are read once it is over.
struct Trial {
    const WritingPath& path;
    Fault fault;
    Observed seen;
    std::optional<InjectedFault> armed;

    // Writes the fixture and reads the files as they are before the action.
    void Prepare();
    // Arms the fault, once, and reads the files as they are then; the calls
    // are counted from here.
    void Arm();
    // Disarms the fault and reads what the action left.
    void Finish();
    // All three around body.
    void Run(const std::function<void()>& body);
};

struct WritingPath {
    std::string name;
    std::function<void()> fixture;       // writes the old files into the working folder
    std::function<void(Trial&)> action;  // makes a fresh folder and runs the path in it
    // The files compared, in groups in the order the path writes them: each
    // group is wholly old or wholly new, and a group is new only when every
    // group before it is. A file the path leaves alone may be in any group.
    std::vector<std::vector<std::string>> files;
    std::vector<FileCall> calls;  // the kinds it must make
    // The parameter file of the database whose journal the path enters its
    // change in, "" for none. The journal is left out of the groups: every
    // attempt appends to it, and a failure taken back adds that the change
    // was not made. What it holds is tried instead by the next start, which
    // each run ends with: the first group must then be wholly old or wholly
    // new, as RecoverDatabase says, with no temporary file left.
    std::string recovered = "";
    // Whether the path's editor may share the database with others, as the
    // program's does: a change whose change lock cannot be had then fails,
    // and says so naming the journal. Elsewhere a lock that cannot be had is
    // one the file system does not keep, and the path goes on without it.
    bool sharedEditors = false;
    // The kinds of call failed in turn; every kind the path makes when empty.
    std::vector<FileCall> failing = {};
};

// The names of every file the path compares.
std::vector<std::string> FileNames(const WritingPath& path);
// F when text (row 25) is "Could not write F: reason" for a file F of the
// path or its journal and the reason the error gives (with error 0, any
// reason); else "".
std::string SaysNotWritten(const std::string& text, const WritingPath& path, int error);
// The first file of the path that text (vrt-data's messages) names, when it
// also gives the system's text for the error (with error 0, any); else "".
std::string NamesFileAndReason(const std::string& text, const WritingPath& path, int error);

// Runs the path with no fault and then with every single fault, checking
// each run; returns how many runs there were and over which calls.
std::string SweepPath(const WritingPath& path);

}  // namespace vrt
