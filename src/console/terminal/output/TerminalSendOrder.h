#pragma once
// The order in which to send a frame's cells: a short path through them,
// where going from one cell to another costs the bytes of the cursor move
// and the colours that change. A pure search over those costs.

#include <functional>
#include <span>
#include <vector>

namespace vrt {

// A list of points for each point, all in one array: point p's list is
// items[first[p]] up to items[first[p + 1]].
struct PointLists {
    std::vector<int> items;
    std::vector<int> first{0};
};
std::span<const int> ListOf(const PointLists& lists, int point);

// Costs of going between n points and from a start of their own (point n);
// for each point what reaching it anew costs (as from the end of another
// path), and the points (or the start) that may come before it cheaply: the
// search tries no other steps, and asks for the cost of a step once. The
// points come in an order where going forward is natural (reading order).
struct PathCosts {
    int points = 0;
    std::function<int(int from, int to)> cost;
    std::vector<int> restart;  // [point]
    PointLists nearBefore;
};

// A short path from the start through every point once, as the points in
// their order. It starts from paths that only go forward, those whose steps
// save the most against reaching each point anew, joined each to the next
// cheapest; and improves that where paths join by moving runs of up to a
// few points elsewhere while that saves. The same costs give the same path.
std::vector<int> ShortPath(const PathCosts& costs);

}  // namespace vrt
