#pragma once
// The page file's records checked one by one, a block of them at a time:
// cell bytes vrt shows blank, control bytes in names and departments, and a
// last record that is not whole; each mended in the block as it is read, for
// a repair to write.

#include <ostream>
#include <string>

#include "data/check/CheckCommand.h"
#include "data/source/DataSource.h"
#include "storage/FileWrites.h"

namespace vrt {

// What was found in the page file, and so what a repair does.
struct PageFindings {
    long long partialBytes = 0;  // of the last record, when it is not whole
    long long strayCells = 0;
    long long controlFields = 0;  // names and departments with control bytes
    long long Count() const { return (partialBytes > 0 ? 1 : 0) + strayCells + controlFields; }
};

// Reports a page file whose length is not a whole number of records.
void CheckLength(const Database& database, PageFindings& found, std::ostream& out);
// Checks every record, a block of them at a time. With repair, the first
// keptLength bytes go to it repaired. False, with error set, when the file
// cannot be read.
bool CheckPages(const Database& database, PageFindings& found, ReplacementFile* repair, long long keptLength,
                std::ostream& out, std::string& error);
// What a repair did, in words: "3 cells blanked, the last record padded ...".
std::string RepairWords(const PageFindings& found, const Database& database, PartialRecord partial);

}  // namespace vrt
