#pragma once
// What the tests of the layout's text and flags share: a small layout, and a
// plan written as the list of its rows and columns, each the old one it
// comes from (0 for a new one) and its title.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DataFixture.h"
#include "data/layout/LayoutPlan.h"

namespace vrt {

using Places = std::vector<std::pair<int, std::string>>;

struct ExpectedPlan {
    Places rows;
    Places columns;
    int rowTitleWidth = 8;  // as the layout holds it: the longest row title and 3
    int columnWidth = 4;
};

inline Places PlacesOf(const std::vector<int>& from, const std::vector<std::string>& titles) {
    Places places;
    for (std::size_t i = 0; i < from.size() || i < titles.size(); ++i) {
        places.emplace_back(i < from.size() ? from[i] : -1, i < titles.size() ? titles[i] : "<missing>");
    }
    return places;
}

inline void ExpectPlan(const LayoutPlan& plan, const ExpectedPlan& expected) {
    EXPECT_EQ(PlacesOf(plan.rowFrom, plan.layout.rowTitles), expected.rows);
    EXPECT_EQ(PlacesOf(plan.columnFrom, plan.layout.columnTitles), expected.columns);
    EXPECT_EQ(plan.layout.rowCount, static_cast<int>(expected.rows.size()));
    EXPECT_EQ(plan.layout.columnCount, static_cast<int>(expected.columns.size()));
    EXPECT_EQ(plan.layout.rowTitleWidth, expected.rowTitleWidth);
    EXPECT_EQ(plan.layout.columnWidth, expected.columnWidth);
}

// Rows MON, TUE, WED and columns 9, 10, 11, of widths 8 and 4.
inline DatabaseLayout WeekLayout() { return MakeLayout("WEEK", {"MON", "TUE", "WED"}, {"9", "10", "11"}); }

}  // namespace vrt
