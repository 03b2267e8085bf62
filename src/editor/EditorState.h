#pragma once
// What the page editor keeps while it runs; the page insertion and deletion
// change it too. Nothing of it outlives one call of the editor.

#include <string>

#include "grid/GridGeometry.h"

namespace vrt {

struct EditorState {
    long long currentPage = 1;
    long long pageCount = 1;
    int cursorRow = 1;  // grid coordinates
    int cursorColumn = 1;
    ColumnScreen shown;
    std::string notice;  // unscrambled, for redrawing
};

}  // namespace vrt
