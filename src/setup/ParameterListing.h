#pragma once
#include <optional>
#include <string>
#include <vector>

#include "console/Platform.h"

namespace vrt {

constexpr int ListingCellWidth = 18;
constexpr int ListingCellsPerLine = 4;

struct ListedName {
    std::string name;
    bool isDirectory = false;
};

// One cell of the listing: the part before the last dot blank-padded (or cut)
// to 8, the dot and extension padded (or cut) to 4, then 6 blanks or "<DIR> ".
std::string ListingCell(const ListedName& entry);
// The listing's lines: the directory path, the names four cells to a line,
// and when a name was listed and the free space is known, " n Bytes free".
std::vector<std::string> ListingLines(const std::string& path, const std::vector<ListedName>& names,
                                      std::optional<long long> freeBytes);
// The entries of the working directory whose names end in ".VRT" in any
// letter case, in directory order; hidden names (a leading dot) are left out.
std::vector<ListedName> ParameterFileNames();
// The bytes free to an ordinary user on the working directory's file system.
std::optional<long long> FreeBytes();
// Writes the listing at the cursor in the colours in effect. Returns whether
// any name was listed.
bool ShowParameterListing(Console& console);

}  // namespace vrt
