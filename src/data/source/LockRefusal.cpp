#include "data/source/LockRefusal.h"

#include "storage/locks/LockHolderText.h"

namespace vrt {

namespace {

// No row to fit on: every name is said.
constexpr std::size_t AllNames = std::string::npos;

}  // namespace

std::string LockRefusal(const std::string& shownName, int fd) {
    const LockHolding holding = HoldingOf(fd);
    if (StoppedHere(holding)) {
        return shownName + " is held by a stopped " + holding.processes.front().command +
               " in this terminal; bring it back with fg, leave it and try again";
    }
    // No holder listed: it let go after the refusal, or the system keeps no
    // list; the file's mark still tells what it was.
    const std::string names = NameList(HolderLogins(holding), AllNames);
    const LockHolder kind = HoldingKind(holding);
    if (kind == LockHolder::Editor || (kind == LockHolder::Nobody && !names.empty())) {
        return shownName + " is being edited in vrt" + (names.empty() ? "" : " by " + names) +
               "; leave the editor and try again";
    }
    if (kind == LockHolder::Nobody || names.empty()) {
        return shownName + " is being changed by another vrt-data; try again when it has ended";
    }
    return shownName + " is being changed by vrt-data " + DataCommandName(kind) + " (" + names +
           "); try again when it has ended";
}

}  // namespace vrt
