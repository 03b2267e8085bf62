#pragma once
// The layout change that the fault sweeps make of their database (two rows
// of three columns): its last column put first, and a third row added.

#include <gtest/gtest.h>

#include "data/layout/LayoutPlan.h"
#include "storage/ParameterFile.h"

namespace vrt {

// Made from the parameter file as it is now, as vrt-data layout makes it.
inline LayoutPlan LastColumnFirstAndARowMore(const std::string& parameterFile) {
    LayoutPlan plan;
    plan.layout.parameterFileName = parameterFile;
    EXPECT_EQ(LoadParameterFile(plan.layout), "");
    std::vector<std::string>& columns = plan.layout.columnTitles;
    columns.insert(columns.begin(), columns.back());
    columns.pop_back();
    plan.columnFrom = {3, 1, 2};
    plan.layout.rowTitles.push_back("R3");
    plan.layout.rowCount = 3;
    plan.rowFrom = {1, 2, 0};
    return plan;
}

}  // namespace vrt
