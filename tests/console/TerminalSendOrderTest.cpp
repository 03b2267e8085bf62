#include "console/terminal/output/TerminalSendOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace vrt {
namespace {

// Points whose steps all cost `other` but those listed; every point near
// every other.
struct Costs {
    int points = 0;
    int other = 10;
    std::map<std::pair<int, int>, int> steps;  // from (points: the start), to: cost

    PathCosts Path() const {
        PathCosts costs{points,
                        [this](int from, int to) {
                            const auto found = steps.find({from, to});
                            return found == steps.end() ? other : found->second;
                        },
                        std::vector<int>(static_cast<std::size_t>(points), other),
                        {}};
        for (int point = 0; point < points; ++point) {
            for (int from = 0; from <= points; ++from) {
                if (from != point) costs.nearBefore.items.push_back(from);
            }
            costs.nearBefore.first.push_back(static_cast<int>(costs.nearBefore.items.size()));
        }
        return costs;
    }
};

Costs Uniform(int points) {
    Costs costs;
    costs.points = points;
    return costs;
}

int Total(const PathCosts& costs, const std::vector<int>& path) {
    int total = 0;
    int from = costs.points;
    for (int point : path) {
        total += costs.cost(from, point);
        from = point;
    }
    return total;
}

bool EachPointOnce(std::vector<int> path, int points) {
    std::sort(path.begin(), path.end());
    std::vector<int> all(static_cast<std::size_t>(points));
    std::iota(all.begin(), all.end(), 0);
    return path == all;
}

TEST(SendOrder, NoPointsAndOnePoint) {
    EXPECT_TRUE(ShortPath(Uniform(0).Path()).empty());
    EXPECT_EQ(ShortPath(Uniform(1).Path()), std::vector<int>{0});
}

TEST(SendOrder, EveryPointOnceAndTheSamePathForTheSameCosts) {
    std::mt19937 generator(11);
    for (int points : {2, 3, 7, 40, 150}) {
        Costs costs = Uniform(points);
        for (int from = 0; from <= points; ++from) {
            for (int to = 0; to < points; ++to) {
                if (from != to) costs.steps[{from, to}] = 1 + static_cast<int>(generator() % 20);
            }
        }
        const PathCosts path = costs.Path();
        const std::vector<int> order = ShortPath(path);
        EXPECT_TRUE(EachPointOnce(order, points)) << points;
        EXPECT_EQ(ShortPath(path), order) << points;
        std::vector<int> reading(static_cast<std::size_t>(points));
        std::iota(reading.begin(), reading.end(), 0);
        EXPECT_LE(Total(path, order), Total(path, reading)) << points;
    }
}

// One cheap chain through all points, forward or backward in their order,
// among steps that all cost the same: the path is that chain.
TEST(SendOrder, ACheapChainIsFoundEitherWay) {
    for (const bool forward : {true, false}) {
        Costs costs = Uniform(12);
        for (int i = 0; i + 1 < 12; ++i) {
            if (forward) {
                costs.steps[{i, i + 1}] = 1;
            } else {
                costs.steps[{i + 1, i}] = 1;
            }
        }
        const PathCosts path = costs.Path();
        EXPECT_EQ(Total(path, ShortPath(path)), 10 + 11) << (forward ? "forward" : "backward");
    }
}

// Steps forward that save against reaching a point anew: 0 to 2 saves the
// most, but taking it leaves 1 only the poor step to 3; 0 to 3 and 1 to 2
// together save more. Greedily taken the path costs 34, at best 32.
TEST(SendOrder, TheStepsForwardAreChosenTogether) {
    Costs costs = Uniform(4);
    costs.steps[{0, 2}] = 5;
    costs.steps[{0, 3}] = 6;
    costs.steps[{1, 2}] = 6;
    costs.steps[{1, 3}] = 9;
    const PathCosts path = costs.Path();
    const std::vector<int> order = ShortPath(path);
    EXPECT_TRUE(EachPointOnce(order, 4));
    EXPECT_EQ(Total(path, order), 32);
}

// Points 0-5 in two runs of cheap steps, 0-1-2 and 3-4-5, where going from
// 2 to 3 is dear but from the start to 3 and from 5 to 0 cheap: the runs go
// in the other order.
TEST(SendOrder, PathsAreJoinedInTheCheapestOrder) {
    Costs costs = Uniform(6);
    for (const auto& [from, to] : {std::pair{0, 1}, {1, 2}, {3, 4}, {4, 5}}) costs.steps[{from, to}] = 1;
    costs.steps[{6, 3}] = 2;
    costs.steps[{5, 0}] = 2;
    const PathCosts path = costs.Path();
    EXPECT_EQ(ShortPath(path), (std::vector<int>{3, 4, 5, 0, 1, 2}));
}

}  // namespace
}  // namespace vrt
