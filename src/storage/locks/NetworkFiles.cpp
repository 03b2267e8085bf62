#include "storage/locks/NetworkFiles.h"

#include <sys/vfs.h>

namespace vrt {

namespace {

constexpr long long NfsType = 0x6969;
constexpr long long SmbType = 0x517b;
constexpr long long CifsType = 0xff534d42;
constexpr long long Smb2Type = 0xfe534d42;

}  // namespace

bool IsNetworkFileSystemType(long long type) {
    return type == NfsType || type == SmbType || type == CifsType || type == Smb2Type;
}

bool OnNetworkFileSystem(int fd) {
    struct statfs status {};
    if (fstatfs(fd, &status) != 0) return false;
    // f_type is signed on some architectures: the magic is its low 32 bits.
    return IsNetworkFileSystemType(static_cast<long long>(static_cast<unsigned long>(status.f_type) & 0xffffffffUL));
}

}  // namespace vrt
