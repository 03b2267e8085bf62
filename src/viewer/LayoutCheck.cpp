#include "viewer/LayoutCheck.h"

#include <string>

#include "storage/ParameterFile.h"

namespace vrt {

bool LayoutReplacedElsewhere(Console& console, const DatabaseLayout& layout) {
    std::string problem;
    if (LayoutStillCurrent(layout, &problem)) return false;
    // A file that cannot be used is named as the main loop's screen names it.
    const std::string& name = layout.parameterFileName;
    console.pendingNote = problem.empty() ? name + " has a new layout from another window"
                                          : "Cannot use " + name + ": " + problem;
    return true;
}

}  // namespace vrt
