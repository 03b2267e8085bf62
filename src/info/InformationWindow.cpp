#include "info/InformationWindow.h"

namespace vrt {

// Placeholder until the information window is built: opens nothing.
void ShowInformationWindow(Console&) {}

}  // namespace vrt
