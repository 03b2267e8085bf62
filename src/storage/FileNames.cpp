#include "storage/FileNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace vrt {

namespace {

char UpperByte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperByte(a[i]) != UpperByte(b[i])) return false;
    }
    return true;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.size() <= LongestFileName && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<std::string> FindFileIgnoringCase(const std::string& name) {
    if (!IsPlainFileName(name)) return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir.get())) {
        std::string entryName = entry->d_name;
        if (entryName == name) return entryName;
        // Of several spellings, the smallest wins, so that every run reaches
        // the same file whatever the directory order.
        if (EqualIgnoringCase(entryName, name) && (!found || entryName < *found)) found = entryName;
    }
    return found;
}

std::vector<std::string> EverySpelling(const std::string& name) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir) return found;
    while (const dirent* entry = readdir(dir.get())) {
        if (EqualIgnoringCase(entry->d_name, name)) found.emplace_back(entry->d_name);
    }
    return found;
}

std::string ResolveFileName(const std::string& name) {
    // A name spelled as the directory has it is the one the search finds; one
    // look-up instead of reading the directory, which the viewer does for
    // every page it turns to.
    struct stat status {};
    if (IsPlainFileName(name) && lstat(name.c_str(), &status) == 0) return name;
    return FindFileIgnoringCase(name).value_or(name);
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = UpperByte(c);
    return text;
}

}  // namespace vrt
