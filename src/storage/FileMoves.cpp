/*
 * Both functions go through Calls() and return errno at once, before another call could overwrite
 * it.
 */
#include "storage/FileMoves.h"

#include <cerrno>

#include "storage/FileCalls.h"

namespace vrt {

FileResult RenameFile(const std::string& from, const std::string& to) {
    if (Calls().rename(from.c_str(), to.c_str()) != 0) return {errno};
    return {};
}

FileResult RemoveFile(const std::string& name) {
    if (Calls().unlink(name.c_str()) != 0) return {errno};
    return {};
}

}  // namespace vrt
