#include "setup/ExistingFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "storage/FileNames.h"

namespace vrt {

namespace {

// The spelling found for name and its size; none unless it is a regular file.
std::optional<std::pair<std::string, long long>> RegularFile(const std::string& name) {
    std::optional<std::string> found = FindFileIgnoringCase(name);
    struct stat status {};
    if (!found || stat(found->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return std::pair{*found, static_cast<long long>(status.st_size)};
}

}  // namespace

bool FileHoldsData(const std::string& name) {
    auto file = RegularFile(name);
    return file && file->second > 0;
}

void DeleteIfEmpty(const std::string& name) {
    if (auto file = RegularFile(name); file && file->second == 0) unlink(file->first.c_str());
}

int DeleteEverySpelling(const std::string& name) {
    while (std::optional<std::string> found = FindFileIgnoringCase(name)) {
        if (unlink(found->c_str()) != 0) return errno == ENOENT ? 0 : errno;
    }
    return 0;
}

}  // namespace vrt
