/*
 * Puts raw bytes into files, reads them back and lists the current directory, against which
 * relative names resolve.
 */
#include "TempDirectory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vrt {

void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // ASSERT_TRUE needs a void function and returns only from this one; the caller runs on.
    ASSERT_TRUE(out.good()) << name;
}

std::string ReadBytes(const std::string& name) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> DirectoryNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vrt
