/*
 * Builds the plan that maps each row and column to itself and compares other plans with it. Both
 * functions cut or fill the title lists to the layout's counts, so spare or absent titles in old
 * do not pass for a change.
 */
#include "data/layout/text/UnchangedPlan.h"

#include <numeric>

namespace vrt {

namespace {

std::size_t Size(int count) { return static_cast<std::size_t>(count > 0 ? count : 0); }

// InPlace(3) is 1, 2, 3: old numbers count from 1. A negative count gives an empty list, as 0
// does.
std::vector<int> InPlace(int count) {
    std::vector<int> from(Size(count));
    std::iota(from.begin(), from.end(), 1);
    return from;
}

}  // namespace

LayoutPlan UnchangedPlan(const DatabaseLayout& layout) {
    LayoutPlan plan;
    plan.layout = layout;
    plan.layout.rowTitles.resize(Size(layout.rowCount));
    plan.layout.columnTitles.resize(Size(layout.columnCount));
    plan.rowFrom = InPlace(layout.rowCount);
    plan.columnFrom = InPlace(layout.columnCount);
    return plan;
}

bool ChangesNothing(const DatabaseLayout& old, const LayoutPlan& plan) {
    const LayoutPlan unchanged = UnchangedPlan(old);
    const DatabaseLayout& now = plan.layout;
    return now.rowCount == old.rowCount && now.columnCount == old.columnCount &&
           now.rowTitleWidth == old.rowTitleWidth && now.columnWidth == old.columnWidth &&
           now.rowTitles == unchanged.layout.rowTitles && now.columnTitles == unchanged.layout.columnTitles &&
           plan.rowFrom == unchanged.rowFrom && plan.columnFrom == unchanged.columnFrom;
}

}  // namespace vrt
