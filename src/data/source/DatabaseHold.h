#pragma once
// The hold that a command which writes the database (check --repair,
// history --forget-before) takes on it before it writes.

#include <iosfwd>
#include <string>

#include "data/source/DataSource.h"
#include "storage/locks/FileLock.h"

namespace vrt {

// Takes vrt-data's lock for self on the page file database has open, and then makes
// sure that the database is still the one it read (LayoutSeen.h). False, with
// why on err, when the command may write nothing: another program holds the
// lock ("vrt-data: NAME is being edited ..."), or the database changed
// ("vrt-data: command: ...; nothingDone").
bool HoldDatabase(const Database& database, LockHolder self, const std::string& command,
                  const std::string& nothingDone, std::ostream& err);

}  // namespace vrt
