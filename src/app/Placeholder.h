#pragma once
#include <string_view>

#include "console/Platform.h"

namespace vrt {

// Stands in for a screen that is not built yet, says so and waits for a key.
void ShowPlaceholder(Console& console, std::string_view screenName);

}  // namespace vrt
