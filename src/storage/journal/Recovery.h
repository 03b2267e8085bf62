#pragma once
// At the start of every program that reads a database: the journal's last
// change, when it was cut off by a crash, a kill or a power cut, is finished
// or undone, whichever leaves the database whole. A change that reached the
// disk needs nothing; one whose entry reached it but not the change is made
// (a mark, a name line, a page put after the last or the last cut off) or
// taken as undone (a page file or a database that was being replaced: the
// old files are still whole, or are put back).

#include <string>

namespace vrt {

enum class RecoveryMode { Report, Act };

struct Recovery {
    bool needed = false;   // a change was cut off
    bool done = false;     // and is now finished or undone
    std::string message;   // "A change cut off at 10:42 was finished: page 3's name"
    std::string fileName;  // a file that could not be put right, and why
    int error = 0;
};

// Looks at the journal of the database whose parameter file is named. Only
// when no other program holds the database's lock (the one that holds it
// has recovered it itself, and may be in the middle of a change). With
// Report nothing is changed, and the message says what Act would do. Act
// also removes the folder's temporary files that hold nothing and whose
// process has ended: cut off before anything went into them; and the files
// of a change of this database's layout cut off before its entry went in
// (storage/journal/LayoutChangeFiles.h), which the message then tells of
// when the last change needed nothing.
Recovery RecoverDatabase(const std::string& parameterFileName, RecoveryMode mode = RecoveryMode::Act);

}  // namespace vrt
