#pragma once
#include <string>

namespace vrt {

// The reason given for a name that leads to something other than a regular
// file (a pipe, a device, a folder): no errno says it, and one that did would
// be read as the system's. Symbolic links are refused with ELOOP.
constexpr int NotRegularFile = 10000;

// The reason for a failed file operation as the messages write it.
std::string FileErrorText(int error);

}  // namespace vrt
