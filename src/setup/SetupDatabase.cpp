#include "setup/SetupDatabase.h"

#include "app/Placeholder.h"

namespace vrt {

void SetupDatabase(Console& console, int, DatabaseLayout&) { ShowPlaceholder(console, "setup screen"); }

}  // namespace vrt
