#pragma once
// The pages a command answers for: every page, or those of one department.

#include <optional>
#include <string>
#include <string_view>

#include "data/source/DataSource.h"

namespace vrt {

// A text as the commands compare titles and departments: without the blanks
// around it, the letters A to Z in lower case.
std::string FoldedText(std::string_view text);

// The department asked for (nullopt for every page), folded once.
struct PageSelection {
    std::optional<std::string> department;
};
PageSelection SelectDepartment(const std::optional<std::string>& department);
// Whether the page of this record is one of those selected: its department
// shown and folded is the one asked for.
bool Selected(const PageSelection& selection, const DatabaseLayout& layout, std::string_view record);

// Calls visit(n, record) for each selected page in order, the page file read
// once from start to end.
template <typename Visit>
void ForEachSelectedPage(const Database& database, const PageSelection& selection, Visit visit) {
    PageReader reader;
    for (long long n = 1; n <= database.pageCount; ++n) {
        const std::string_view record = ReadPageRecord(database, reader, n);
        if (Selected(selection, database.layout, record)) visit(n, record);
    }
}

}  // namespace vrt
