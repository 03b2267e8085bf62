#pragma once
// vrt-data report: the whole database at a glance, as one HTML file.

#include <iosfwd>
#include <optional>
#include <string>

#include "data/source/DataSource.h"

namespace vrt {

struct ReportOptions {
    std::string outputFile;  // "" for standard output
    std::optional<std::string> department;
    bool pages = false;  // each page's marks as a small grid too
    long long min = 1;   // cells fewer pages than this mark are listed
};

// Writes the report of the selected pages: one self-contained HTML file
// (see ReportHtml.h), the page file read once. An output file that is one of
// the database's own files is refused. Returns the exit status.
int WriteReport(const Database& database, const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vrt
