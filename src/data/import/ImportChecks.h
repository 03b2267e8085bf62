#pragma once
// The checks of an imported file's fields, and the refusals they make.

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DatabaseLayout.h"
#include "storage/FileNames.h"

namespace vrt {

// The first this many refusals are printed as they are found.
constexpr long long ShownRefusals = 20;

// The refusals of one import.
struct Refusals {
    std::ostream& err;
    std::string source;  // the CSV file as the messages name it
    long long count = 0;
};

void Refuse(Refusals& refusals, long long line, std::size_t column, const std::string& reason);

// A refusal of a field, held until the end of its line: a line with the
// wrong number of fields is refused for that alone.
struct HeldRefusal {
    std::size_t column = 0;  // from 1
    std::string reason;
};

// What the checks of the line being read keep: its held refusals, and room
// for a field's stored bytes or why it cannot be stored.
struct LineChecks {
    std::vector<HeldRefusal> held;
    std::string bytes;
    std::string problem;
};

// column from 0.
void Hold(LineChecks& checks, std::size_t column, std::string reason);


// A page number: a whole number of 1 or more, blanks around it dropped.
bool PageNumber(std::string_view text, long long& number);
std::string PageNumberProblem(std::string_view text);

// A name or department as its field stores it; false, with why, when it
// cannot be stored.
bool FieldBytes(std::string_view text, int width, const char* what, std::string& bytes, std::string& problem);

// Row or column titles, each with the rows or columns (from 0) that have it.
using TitleIndex = std::map<std::string, std::vector<int>, std::less<>>;

TitleIndex RowTitleIndex(const DatabaseLayout& layout);
TitleIndex ColumnTitleIndex(const DatabaseLayout& layout);
// The row or column (from 0) that a title names, as it is or else in any
// letter case; -1, with why, when it names none or several. what is "row"
// or "column".
int Titled(const TitleIndex& titles, std::string_view title, const char* what, std::string& problem);

// The entry of keys whose key is text, or else the one whose key is text in
// another letter case; keys.end() when there is none, and when several are
// (then several is set).
template <typename Map>
typename Map::const_iterator FindInAnyCase(const Map& keys, std::string_view text, bool& several) {
    several = false;
    if (const auto exact = keys.find(text); exact != keys.end()) return exact;
    const std::string wanted = UpperCase(std::string(text));
    auto found = keys.end();
    for (auto entry = keys.begin(); entry != keys.end(); ++entry) {
        if (UpperCase(std::string(entry->first)) != wanted) continue;
        if (found != keys.end()) {
            several = true;
            return keys.end();
        }
        found = entry;
    }
    return found;
}

}  // namespace vrt
