/*
 * Checks the fields of an imported CSV file and words what is wrong with them. Refuse counts and
 * prints at once, while Hold sets a refusal aside until the caller knows whether the line's field
 * count is right. The remaining checks print nothing and hand back a result or a problem text, so
 * that the caller can add the line and column.
 */
#include "data/import/ImportChecks.h"

#include <charconv>
#include <ostream>

#include "data/DataText.h"
#include "data/source/DataSource.h"
#include "storage/PageRecord.h"

namespace vrt {

void Refuse(Refusals& refusals, long long line, std::size_t column, const std::string& reason) {
    // The count goes on past the limit: with 25 refusals, 20 are printed and the caller can tell
    // that 5 were not.
    if (++refusals.count > ShownRefusals) return;
    refusals.err << "vrt-data: " << refusals.source << ": line " << line << ", column " << column << ": " << reason
                 << "\n";
}

void Hold(LineChecks& checks, std::size_t column, std::string reason) {
    checks.held.push_back(HeldRefusal{column + 1, std::move(reason)});
}


bool PageNumber(std::string_view text, long long& number) {
    text = TrimBlanks(text);
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // "007" is taken as 7, while "12x" stops short of the end, a number too large for long long
    // sets error, and "0" fails the last test.
    return error == std::errc{} && end == text.data() + text.size() && number >= 1;
}

std::string PageNumberProblem(std::string_view text) {
    text = TrimBlanks(text);
    return text.empty() ? "the page number is missing" : "page " + Quoted(text) + " is not a whole number of 1 or more";
}

bool FieldBytes(std::string_view text, int width, const char* what, std::string& bytes, std::string& problem) {
    const Cp437Conversion converted = Cp437FromUtf8(TrimBlanks(text));
    if (!converted.problem.empty()) {
        problem = std::string(what) + ": " + converted.problem;
        return false;
    }
    // Measured after the conversion, where a character is one byte: "é" counts once here although
    // UTF-8 takes two bytes for it.
    const auto length = static_cast<long long>(converted.bytes.size());
    if (length > width) {
        problem = std::string(what) + " has " + Counted(length, "character") + "; at most " + std::to_string(width);
        return false;
    }
    bytes = FitField(converted.bytes, width);
    return true;
}

TitleIndex RowTitleIndex(const DatabaseLayout& layout) {
    TitleIndex titles;
    // Rows that share a title are gathered under one key, and Titled refuses that title only when
    // a file uses it.
    for (int row = 0; row < layout.rowCount; ++row) titles[RowTitle(layout, row)].push_back(row);
    return titles;
}

TitleIndex ColumnTitleIndex(const DatabaseLayout& layout) {
    TitleIndex titles;
    for (int column = 0; column < layout.columnCount; ++column) titles[ColumnTitle(layout, column)].push_back(column);
    return titles;
}

int Titled(const TitleIndex& titles, std::string_view title, const char* what, std::string& problem) {
    title = TrimBlanks(title);
    bool several = false;
    const auto found = FindInAnyCase(titles, title, several);
    // Tested before the end of the index, because FindInAnyCase returns end() for an ambiguous
    // title too, which would otherwise be reported as unknown.
    if (several) {
        problem = std::string(what) + " " + Quoted(title) + " is ambiguous: " + what +
                  " titles of the layout differ from it and from each other only in letter case";
        return -1;
    }
    if (found == titles.end()) {
        problem = std::string(what) + " " + Quoted(title) + " is not a " + what + " title of the layout";
        return -1;
    }
    if (found->second.size() > 1) {
        problem = std::string(what) + " " + Quoted(title) + " is ambiguous: " +
                  Counted(static_cast<long long>(found->second.size()), what) + " have that title";
        return -1;
    }
    return found->second.front();
}

}  // namespace vrt
