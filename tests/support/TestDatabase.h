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

// A layout of the given shape: row titles R1, R2, ...; column titles 1, 2, ...
// cut to columnWidth - 1 characters, in files T.VRT and T.@#@.
inline DatabaseLayout MakeLayout(int rows, int rowTitleWidth, int columns, int columnWidth) {
    DatabaseLayout layout;
    layout.parameterFileName = "T.VRT";
    layout.pageFileName = "T.@#@";
    layout.rowCount = rows;
    layout.rowTitleWidth = rowTitleWidth;
    layout.columnCount = columns;
    layout.columnWidth = columnWidth;
    for (int i = 1; i <= rows; ++i) layout.rowTitles.push_back("R" + std::to_string(i));
    for (int j = 1; j <= columns; ++j) {
        layout.columnTitles.push_back(std::to_string(j).substr(0, static_cast<std::size_t>(columnWidth - 1)));
    }
    return layout;
}

// The worked example of a parameter file: two rows A and B of width 13,
// three columns x, y and z of width 8, in files NAME.VRT and NAME.@#@.
inline DatabaseLayout WorkedExampleLayout(const std::string& name = "NAME") {
    DatabaseLayout layout;
    layout.parameterFileName = name + ".VRT";
    layout.pageFileName = name + ".@#@";
    layout.rowCount = 2;
    layout.rowTitleWidth = 13;
    layout.columnCount = 3;
    layout.columnWidth = 8;
    layout.rowTitles = {"A", "B"};
    layout.columnTitles = {"x", "y", "z"};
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
