#pragma once
// A change of a database's layout that keeps its pages: the new layout, and
// for each of its rows and columns the old one whose cells it takes.

#include <vector>

#include "storage/DatabaseLayout.h"

namespace vrt {

struct LayoutPlan {
    // The new titles and widths; the same parameter and page file names.
    DatabaseLayout layout;
    // For new row r (from 1), rowFrom[r - 1] is the old row whose marks it
    // takes, or 0 for a new empty row; columnFrom likewise for the columns.
    // An old row or column named by none is removed.
    std::vector<int> rowFrom;
    std::vector<int> columnFrom;
    // Removing rows or columns that some page marks is refused without this.
    bool force = false;
};

}  // namespace vrt
