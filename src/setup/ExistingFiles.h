#pragma once
#include <string>

namespace vrt {

// Whether a regular file of that name, found without regard to letter case,
// holds at least one byte.
bool FileHoldsData(const std::string& name);
// Deletes a regular file of that name (found without regard to letter case)
// that holds no byte. Other files are left alone.
void DeleteIfEmpty(const std::string& name);
// Deletes every spelling of that name. Returns 0, or the errno of a deletion
// that failed.
int DeleteEverySpelling(const std::string& name);

}  // namespace vrt
