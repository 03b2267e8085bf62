#pragma once
// What vrt's refusals say of the programs that hold a page file's lock.

#include <cstddef>
#include <string>
#include <vector>

#include "storage/locks/LockHolding.h"

namespace vrt {

// The most columns HolderText takes, so that a refusal on row 25 keeps the
// database's name, or at least its start, beside it.
constexpr std::size_t HolderTextWidth = 54;

// "alice is editing it", "alice and bob are editing it", "vrt-data import
// (alice) is changing it"; "a stopped vrt in this terminal holds it: type fg"
// where every holder is one that this user stopped in this terminal. Where the
// holders could not be listed, or had let go by then: "it is being edited
// elsewhere", or "vrt-data import is changing it" as the file's mark tells.
std::string HolderText(const LockHolding& holding);

// The holders' login names, each once.
std::vector<std::string> HolderLogins(const LockHolding& holding);
// "alice", "alice and bob", "alice, bob and carol", in at most room columns:
// where all do not fit, the first few and "and 2 others", and a name too long
// even alone cut with "...".
std::string NameList(const std::vector<std::string>& names, std::size_t room);
// Whether there are holders and each is stopped, of this user, in this terminal.
bool StoppedHere(const LockHolding& holding);
// What the holders do: the file's mark, or where there is none yet, the
// vrt-data command a holder runs; Nobody for an editor.
LockHolder HoldingKind(const LockHolding& holding);
// "import", "check", "history" or "layout": the vrt-data command that holds
// the lock as kind.
std::string DataCommandName(LockHolder kind);

}  // namespace vrt
