#pragma once
// The plan that leaves a layout as it is, which every change starts from.

#include "data/layout/LayoutPlan.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// layout itself, each row and column taking its own marks.
LayoutPlan UnchangedPlan(const DatabaseLayout& layout);
// Whether plan would write old again byte for byte: the same widths and
// titles, each row and column in its place.
bool ChangesNothing(const DatabaseLayout& old, const LayoutPlan& plan);

}  // namespace vrt
