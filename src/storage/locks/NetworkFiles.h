#pragma once
// Where several editors cannot share a database: on a network file system
// the locks and the change notices between machines cannot be trusted (a
// client may cache what another wrote, and hears nothing of it), so there
// one editor at a time holds a database, as the lock taken alone keeps it.

namespace vrt {

// Whether the file open as fd lies on NFS or SMB/CIFS.
bool OnNetworkFileSystem(int fd);

// The magic numbers statfs(2) gives for those file systems.
bool IsNetworkFileSystemType(long long type);

}  // namespace vrt
