#pragma once
// Whether a layout change's plan fits the database it is to be applied to.

#include <string>
#include <vector>

#include "data/layout/LayoutPlan.h"
#include "data/source/DataSource.h"

namespace vrt {

// Why plan cannot be applied to database as it was opened, newBytes being
// the new parameter file it makes: made of a parameter file written since
// the layout was read, of another page file, with sources that do not fit
// the old rows and columns or are taken twice, or making a layout vrt would
// refuse or whose titles would not read back as written. Empty when it fits.
std::vector<std::string> PlanProblems(const Database& database, const LayoutPlan& plan, const std::string& newBytes);

}  // namespace vrt
