#pragma once
#include "console/Platform.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// The setup screen: choose another database, or create or overwrite one.
// With haveDatabase 0 it goes straight to creating. On return the pointer
// file and layout.parameterFileName name the database to load; a database
// that could not be created leaves both, and every file, as they were.
void SetupDatabase(Console& console, int haveDatabase, DatabaseLayout& layout);

}  // namespace vrt
