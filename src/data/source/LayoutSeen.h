#pragma once
// Whether a database is still the one whose layout a command read. Setup may
// write it anew (a new parameter file, an empty page file in place of the old
// one) while the command waits for its input or for the page file's lock;
// records of the old layout must then not be written under the new one.

#include <sys/types.h>

#include <string>

#include "storage/DatabaseLayout.h"

namespace vrt {

// The parameter file as it stood when the layout was read from it.
struct ParameterFileSeen {
    int error = 0;  // why it could not be read; 0 when it was, or when there is none
    bool found = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string bytes;
};

// Taken before the layout is loaded, so that a file replaced in between
// shows as changed.
ParameterFileSeen SeeParameterFile(const std::string& parameterFile);

// What changed since layout was read from the parameter file as seen, asked
// once the lock is held on lockedFd, the page file open under pageFileName
// (-1 when there was none to open): "" when nothing did, else the reason,
// such as "T.VRT was set up anew meanwhile (its layout is now 2 x 2)" or
// "T.@#@ was replaced meanwhile", for the caller to end with what it leaves
// undone; "T.VRT: <reason>" when it cannot be read again. A lock on a file
// that no longer stands at the name keeps nobody away, so that counts as a
// change too.
std::string ChangedSinceRead(const DatabaseLayout& layout, const ParameterFileSeen& seen, int lockedFd,
                             const std::string& pageFileName);

}  // namespace vrt
