/*
 * Builds the listing of database parameter files that the setup screens show before asking for a
 * name. ShowParameterListing gathers the working directory's path, its matching names and its free
 * space, has ListingLines lay them out as text, and writes the result line by line. Only
 * ShowParameterListing touches the screen.
 */
#include "setup/ParameterListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <limits>
#include <memory>

#include "common/Numbers.h"
#include "storage/FileNames.h"

namespace vrt {

namespace {

constexpr std::size_t BaseWidth = 8;
constexpr std::size_t ExtensionWidth = 4;  // with its dot

std::string Fitted(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

bool EndsInVrt(const std::string& name) {
    // The size test comes first because size() - 4 is unsigned and would wrap on a shorter name.
    return name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".VRT";
}

}  // namespace

std::string ListingCell(const ListedName& entry) {
    const std::size_t dot = entry.name.rfind('.');
    // Without a dot, rfind gives npos and substr takes the whole name as the base.
    const std::string base = entry.name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : entry.name.substr(dot);
    return Fitted(base, BaseWidth) + Fitted(extension, ExtensionWidth) + (entry.isDirectory ? "<DIR> " : "      ");
}

std::vector<std::string> ListingLines(const std::string& path, const std::vector<ListedName>& names,
                                      std::optional<long long> freeBytes) {
    std::vector<std::string> lines{path};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Index 0 opens a line below the path, so no cell lands on the path's own line; index 4
        // opens the next.
        if (i % ListingCellsPerLine == 0) lines.emplace_back();
        lines.back() += ListingCell(names[i]);
    }
    if (!names.empty() && freeBytes) lines.push_back(FormatNumber(*freeBytes) + "Bytes free");
    return lines;
}

std::vector<ListedName> ParameterFileNames() {
    std::vector<ListedName> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || !EndsInVrt(name)) continue;
        struct stat status {};
        // An entry that stat cannot follow, such as a dangling link, is still listed, as a plain
        // file.
        const bool isDirectory = stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        names.push_back({name, isDirectory});
    }
    return names;
}

std::optional<long long> FreeBytes() {
    struct statvfs status {};
    if (statvfs(".", &status) != 0) return std::nullopt;
    const unsigned long long bytes = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
    const auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // A product beyond the signed range is held at its largest value rather than turning negative.
    return static_cast<long long>(bytes < largest ? bytes : largest);
}

bool ShowParameterListing(Console& console) {
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::current_path(failed);
    const std::vector<ListedName> names = ParameterFileNames();
    for (const std::string& line : ListingLines(failed ? "" : path.string(), names, FreeBytes())) {
        WriteLine(console.screen, line);
    }
    // ChangeDatabase goes back to the menu on false, as there is nothing to choose from.
    return !names.empty();
}

}  // namespace vrt
