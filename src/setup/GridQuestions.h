#pragma once
#include "console/Platform.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// Asks the four numbers of a new database, each at column 2 of the cursor's
// row until an answer is in range, and sets rowCount, rowTitleWidth,
// columnCount and columnWidth. The cursor is left after the last answer.
void AskGridSizes(Console& console, DatabaseLayout& layout);

}  // namespace vrt
