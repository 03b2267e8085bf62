#pragma once
#include <string>
#include <vector>

namespace vrt {

constexpr int NameWidth = 25;
constexpr int DepartmentWidth = 30;
constexpr int MaxRows = 17;
constexpr int MaxColumns = 100;

// The structure of the current database, loaded from the pointer file and
// the parameter file. Titles are indexed from 0 here: rowTitles[0] is row 1.
struct DatabaseLayout {
    std::string parameterFileName;
    std::string pageFileName;
    int rowCount = 0;
    int rowTitleWidth = 0;
    int columnCount = 0;
    int columnWidth = 0;
    std::vector<std::string> rowTitles;
    std::vector<std::string> columnTitles;
};

}  // namespace vrt
