/*
 * Turns an error number into message text; NotRegularFile is no errno, so it is caught before
 * strerror sees it.
 */
#include "common/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace vrt {

std::string FileErrorText(int error) {
    if (error == NotRegularFile) return "not a regular file";
    if (error == ELOOP) return "a symbolic link";
    return std::strerror(error);
}

}  // namespace vrt
