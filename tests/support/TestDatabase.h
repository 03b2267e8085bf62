#pragma once
// A small layout and pages of it, for the tests of the screens and of the
// export that draw or lay out a grid.

#include <string>
#include <utility>
#include <vector>

#include "storage/DatabaseLayout.h"
#include "storage/PageRecord.h"

namespace vrt {

constexpr const char* TestPageFileName = "TEST.@#@";

// A layout with row titles R1, R2, ... and column titles given, or C1, C2, ...
inline DatabaseLayout TestLayout(int rows, int rowTitleWidth, int columns, int columnWidth,
                                 std::vector<std::string> columnTitles = {}) {
    DatabaseLayout layout;
    layout.parameterFileName = "TEST.VRT";
    layout.pageFileName = TestPageFileName;
    layout.rowCount = rows;
    layout.rowTitleWidth = rowTitleWidth;
    layout.columnCount = columns;
    layout.columnWidth = columnWidth;
    for (int row = 1; row <= rows; ++row) layout.rowTitles.push_back("R" + std::to_string(row));
    if (columnTitles.empty()) {
        for (int column = 1; column <= columns; ++column) columnTitles.push_back("C" + std::to_string(column));
    }
    layout.columnTitles = std::move(columnTitles);
    return layout;
}

// A page with marks at the (row, column) pairs, every other cell blank.
inline PageRecord TestPage(const DatabaseLayout& layout, const std::string& name, const std::string& department,
                           const std::vector<std::pair<int, int>>& marks = {}) {
    PageRecord page;
    page.rowCells.assign(static_cast<std::size_t>(layout.rowCount),
                         std::string(static_cast<std::size_t>(layout.columnCount), static_cast<char>(EmptyCell)));
    for (const auto& [row, column] : marks) page.rowCells[row - 1][column - 1] = static_cast<char>(MarkedCell);
    page.name = FitField(name, NameWidth);
    page.department = FitField(department, DepartmentWidth);
    return page;
}

}  // namespace vrt
