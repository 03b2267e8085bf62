#pragma once
// vrt-data import: pages from a CSV file in the csv or long form, appended
// to the database's page file or, with replace, in place of its pages.

#include <iosfwd>
#include <string>

#include "data/CsvReader.h"

namespace vrt {

struct ImportOptions {
    std::string csvFile;  // a path; "-" for standard input
    bool replace = false;
    CsvParsing parsing = CsvParsing::PlainLinesByHand;
};

// Checks every field of the CSV file first and writes nothing when one is
// refused (each refusal on err with its line and column); the new page file
// is complete and on disk before it takes the old one's place. Its memory
// does not grow with the pages. Refused while vrt edits the database or
// another vrt-data changes it; memory that runs out ends it with nothing
// imported. Returns the exit status.
int ImportPages(const std::string& parameterFile, const ImportOptions& options, std::ostream& err);

}  // namespace vrt
