#pragma once
// What vrt's refusals say of the program that holds a page file's lock.

#include <string>

#include "storage/FileLock.h"

namespace vrt {

// "vrt-data import is changing it" for a vrt-data command; "it is being
// edited elsewhere" for an editor, and for a holder that could not be told
// (it let go after the refusal, or its mark is not yet there).
std::string HolderText(LockHolder holder);

}  // namespace vrt
