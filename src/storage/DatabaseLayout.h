#pragma once
#include <string>
#include <vector>

namespace vrt {

constexpr int NameWidth = 25;
constexpr int DepartmentWidth = 30;
constexpr int MaxRows = 17;
constexpr int MaxColumns = 100;
// What the screens can show, as setup asks it: a row title of at most
// LongestRowTitleLimit characters, rowTitleWidth being the longest plus
// RowTitleMargin; a column title of at most columnWidth - ColumnTitleMargin;
// rowTitleWidth + columnWidth never past GridRightEdge.
constexpr int LongestRowTitleLimit = 40;
constexpr int RowTitleMargin = 3;
constexpr int ColumnTitleMargin = 1;
constexpr int GridRightEdge = 78;

// The parameter file a layout was loaded from, so that a screen showing it
// can tell whether the file at the name is still that one: its device and
// inode, and its size and change time (which every write moves, and which an
// inode number used again for a new file does not share).
struct LoadedFile {
    bool read = false;  // false: no file was read
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long changedNs = 0;
};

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
    LoadedFile loadedFrom;
};

}  // namespace vrt
