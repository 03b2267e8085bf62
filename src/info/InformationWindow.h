#pragma once
#include "console/Platform.h"

namespace vrt {

// The modal window with the information text over rows 3 to 14; every cell it
// covers is put back exactly when it closes on F1 or Enter.
void ShowInformationWindow(Console& console);

}  // namespace vrt
