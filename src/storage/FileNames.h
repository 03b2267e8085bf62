#pragma once
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace vrt {

constexpr const char* PointerFileName = "vRT.dbs";
constexpr const char* PointerFileWriteName = "VRT.dbs";
// The table viewer's text export.
constexpr const char* ExportFileName = "VRT.TXT";

// No directory entry has a longer name; a longer one names no file.
constexpr std::size_t LongestFileName = NAME_MAX;

// Whether a name is a plain file name in the current directory: not empty,
// no '/', no NUL byte, not "." or "..", at most LongestFileName bytes.
bool IsPlainFileName(const std::string& name);
// The name of an existing entry of the current directory that matches name
// without regard to letter case (an exact match first); none when nothing does.
std::optional<std::string> FindFileIgnoringCase(const std::string& name);
// Every entry of the current directory that matches name without regard to
// letter case.
std::vector<std::string> EverySpelling(const std::string& name);
// The name to open for name: the existing spelling if there is one, else name.
std::string ResolveFileName(const std::string& name);
std::string UpperCase(std::string text);

}  // namespace vrt
