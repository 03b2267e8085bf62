#pragma once
// The database's files are used only as regular files of the current folder:
// a symbolic link could lead the writes elsewhere, and a pipe or a device
// would hang the program or feed it garbage.

#include <string>

namespace vrt {

// Opens path without following a link and without waiting on a pipe, and
// keeps it open only when it is a regular file. flags is O_RDONLY or O_RDWR,
// with O_CREAT to make a new regular file when there is none. Returns the
// descriptor, or -1 with error: ELOOP for a link, NotRegularFile for anything
// else that is not a regular file, else the system's errno.
int OpenRegularFile(const std::string& path, int flags, int& error);
// Why path may not be used, or 0 when it is a regular file or there is none:
// ELOOP for a link, NotRegularFile for anything else.
int NotRegularReason(const std::string& path);

}  // namespace vrt
