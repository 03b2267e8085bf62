/*
 * Turns the text given for a row or column into its index from 0. Titles are tried first, and a
 * number counted from 1 only when no title matches, so a title that is itself a number wins over
 * the place of that number. Both finders build their titles from the layout and share FindPlace,
 * which sets place on success and error on failure, leaving the other untouched.
 */
#include "data/answers/GridPlaces.h"

#include "data/DataText.h"
#include "data/source/DataSource.h"
#include "data/source/PageSelection.h"

namespace vrt {

namespace {

// The number that given writes in plain digits, or 0.
long long PlainNumber(const std::string& given) {
    // Nine digits at most, so that stoll cannot overflow. 0 can mean no number because places
    // count from 1.
    if (given.empty() || given.size() > 9 || given.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(given);
}

// `3 "WEDNESDAY"`, for the lists of an error.
std::string Listed(const std::vector<std::string>& titles, const std::vector<int>& which) {
    std::string list;
    for (std::size_t i = 0; i < which.size(); ++i) {
        // Two entries are joined by "and" alone; with three, the second follows a comma and the
        // third ", and".
        if (i > 0) list += i + 1 == which.size() ? (which.size() == 2 ? " and " : ", and ") : ", ";
        list += std::to_string(which[i] + 1) + " \"" + titles[static_cast<std::size_t>(which[i])] + "\"";
    }
    return list;
}

bool FindPlace(const std::vector<std::string>& titles, const char* what, const std::string& given, int& place,
               std::string& error) {
    const std::string shown = Printable(given);
    const std::string wanted = FoldedText(given);
    std::vector<int> named;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Without the check for empty, a blank text could match titles that fold to nothing.
        if (!wanted.empty() && FoldedText(titles[i]) == wanted) named.push_back(static_cast<int>(i));
    }
    if (named.size() == 1) {
        place = named[0];
        return true;
    }
    // A title shared by several places is refused here, without trying the text as a number; the
    // error lists their numbers, which tell them apart.
    if (named.size() > 1) {
        error = std::string(what) + " \"" + shown + "\" names " + std::to_string(named.size()) + " " + what +
                "s: " + Listed(titles, named);
        return false;
    }
    const long long number = PlainNumber(std::string(TrimBlanks(given)));
    if (number >= 1 && number <= static_cast<long long>(titles.size())) {
        // With five titles, "3" gives place 2, while "0" and "6" fall through to the error.
        place = static_cast<int>(number - 1);
        return true;
    }
    std::vector<int> all;
    for (std::size_t i = 0; i < titles.size(); ++i) all.push_back(static_cast<int>(i));
    error = "no " + std::string(what) + " \"" + shown + "\"; the " + what + "s are " + Listed(titles, all);
    return false;
}

std::vector<std::string> RowTitles(const DatabaseLayout& layout) {
    std::vector<std::string> titles;
    for (int row = 0; row < layout.rowCount; ++row) titles.push_back(RowTitle(layout, row));
    return titles;
}

std::vector<std::string> ColumnTitles(const DatabaseLayout& layout) {
    std::vector<std::string> titles;
    for (int column = 0; column < layout.columnCount; ++column) titles.push_back(ColumnTitle(layout, column));
    return titles;
}

}  // namespace

bool FindRow(const DatabaseLayout& layout, const std::string& given, int& row, std::string& error) {
    return FindPlace(RowTitles(layout), "row", given, row, error);
}

bool FindColumn(const DatabaseLayout& layout, const std::string& given, int& column, std::string& error) {
    return FindPlace(ColumnTitles(layout), "column", given, column, error);
}

}  // namespace vrt
