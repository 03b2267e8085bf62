#include "console/terminal/output/TerminalSendOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vrt {

namespace {

// Runs of up to this many points are moved as one.
constexpr int MaxRun = 2;
// Of the near points before each point, the cheapest so many are tried.
constexpr std::size_t Neighbours = 6;

// The path as it is improved, as a line of the points with point n at both
// ends: the start at position 0, the end at position n + 1, where going to
// the end costs nothing.
struct Search {
    const PathCosts& costs;
    int n = 0;
    std::vector<std::uint8_t> known;  // [from * (n + 1) + to]: the costs asked for so far, Unknown for the others
    std::vector<int> line;
    std::vector<int> position;  // [point]
    std::vector<int> pending;   // points to look at
    std::vector<bool> isPending;
    PointLists before;  // [point]: the cheapest near points to come from
    PointLists after;   // [point or start]: the points that have it among theirs
};

// Steps cost a few dozen bytes at most (a move, both colours, a glyph).
constexpr std::uint8_t Unknown = 255;

int Cost(Search& search, int from, int to) {
    std::uint8_t& known = search.known[static_cast<std::size_t>(from * (search.n + 1) + to)];
    if (known == Unknown) known = static_cast<std::uint8_t>(std::min(search.costs.cost(from, to), Unknown - 1));
    return known;
}

int At(const Search& search, int index) { return search.line[static_cast<std::size_t>(index)]; }

void Place(Search& search, int from, int to) {
    for (int index = from; index < to; ++index) search.position[static_cast<std::size_t>(At(search, index))] = index;
}

void Look(Search& search, int point) {
    if (point == search.n || search.isPending[static_cast<std::size_t>(point)]) return;
    search.isPending[static_cast<std::size_t>(point)] = true;
    search.pending.push_back(point);
}

// The near points before each point, the cheapest first (by number where
// they tie), and the other way round.
void FindNeighbours(Search& search) {
    const int n = search.n;
    std::vector<std::pair<int, int>> near;  // cost, point
    std::vector<int> afterCount(static_cast<std::size_t>(n) + 1, 0);
    for (int point = 0; point < n; ++point) {
        near.clear();
        for (int from : ListOf(search.costs.nearBefore, point)) {
            if (from != point) near.emplace_back(Cost(search, from, point), from);
        }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (std::size_t i = 0; i < near.size() && i < Neighbours; ++i) {
            search.before.items.push_back(near[i].second);
            ++afterCount[static_cast<std::size_t>(near[i].second)];
        }
        search.before.first.push_back(static_cast<int>(search.before.items.size()));
    }
    for (int point = 0; point <= n; ++point) {
        search.after.first.push_back(search.after.first.back() + afterCount[static_cast<std::size_t>(point)]);
    }
    search.after.items.resize(search.before.items.size());
    std::vector<int> filled(search.after.first.begin(), search.after.first.end() - 1);
    for (int point = 0; point < n; ++point) {
        for (int from : ListOf(search.before, point)) {
            search.after.items[static_cast<std::size_t>(filled[static_cast<std::size_t>(from)]++)] = point;
        }
    }
}

// A matching of points (as left nodes) to points after them (as right
// nodes) along the steps forward that save, as a flow from the free left
// nodes to the free right nodes and on to the end. Left point i is node i,
// right point j node n + j, the end node 2n.
struct Matching {
    int n = 0;
    std::vector<std::pair<int, int>> forward;  // right point, cost (minus the saving); left i's from forwardFirst[i]
    std::vector<int> forwardFirst;             // [left], and one more
    std::vector<int> potential;                // [node]
    std::vector<int> next;                     // [left]: its right point, -1 for none
    std::vector<int> previous;                 // [right point]: its left point
    std::vector<int> stepCost;                 // [right point]: the cost of the step to it
    std::vector<int> distance;                 // [node]
    std::vector<char> visited;                 // [node]: in this round's search for paths
};

constexpr int Far = 1 << 29;

std::span<const std::pair<int, int>> StepsFrom(const Matching& m, int left) {
    return {m.forward.data() + m.forwardFirst[static_cast<std::size_t>(left)],
            m.forward.data() + m.forwardFirst[static_cast<std::size_t>(left) + 1]};
}

int Reduced(const Matching& m, int from, int cost, int to) {
    return cost + m.potential[static_cast<std::size_t>(from)] - m.potential[static_cast<std::size_t>(to)];
}

// The distances from the free left nodes (potential 0 throughout, distance 0)
// to the end and to every node nearer than it, by buckets: reduced costs are
// small whole numbers.
int Distances(Matching& m, std::vector<std::vector<int>>& buckets) {
    const int n = m.n;
    const int end = 2 * n;
    std::fill(m.distance.begin(), m.distance.end(), Far);
    const auto reach = [&](int node, int at) {
        if (at >= m.distance[static_cast<std::size_t>(node)]) return;
        m.distance[static_cast<std::size_t>(node)] = at;
        if (static_cast<std::size_t>(at) >= buckets.size()) buckets.resize(static_cast<std::size_t>(at) + 1);
        buckets[static_cast<std::size_t>(at)].push_back(node);
    };
    for (int left = 0; left < n; ++left) {
        if (m.next[static_cast<std::size_t>(left)] < 0) reach(left, 0);
    }
    for (std::size_t at = 0; at < buckets.size(); ++at) {
        while (!buckets[at].empty()) {
            if (static_cast<int>(at) >= m.distance[static_cast<std::size_t>(end)]) {
                buckets[at].clear();
                break;
            }
            const int node = buckets[at].back();
            buckets[at].pop_back();
            const int here = static_cast<int>(at);
            if (m.distance[static_cast<std::size_t>(node)] != here || node == end) continue;
            if (node < n) {
                for (const auto& [to, cost] : StepsFrom(m, node)) {
                    if (m.next[static_cast<std::size_t>(node)] != to)
                        reach(n + to, here + Reduced(m, node, cost, n + to));
                }
            } else if (const int left = m.previous[static_cast<std::size_t>(node - n)]; left >= 0) {
                reach(left, here + Reduced(m, node, -m.stepCost[static_cast<std::size_t>(node - n)], left));
            } else {
                reach(end, here + Reduced(m, node, 0, end));
            }
        }
    }
    return m.distance[static_cast<std::size_t>(end)];
}

// An augmenting path from a left node along steps of reduced cost 0, each
// node visited once a round; its steps are taken on the way back.
bool Augment(Matching& m, int left) {
    m.visited[static_cast<std::size_t>(left)] = 1;
    for (const auto& [to, cost] : StepsFrom(m, left)) {
        const int right = m.n + to;
        if (m.next[static_cast<std::size_t>(left)] == to || m.visited[static_cast<std::size_t>(right)] ||
            Reduced(m, left, cost, right) != 0) {
            continue;
        }
        m.visited[static_cast<std::size_t>(right)] = 1;
        const int before = m.previous[static_cast<std::size_t>(to)];
        const bool augments = before < 0 ? Reduced(m, right, 0, 2 * m.n) == 0
                                         : !m.visited[static_cast<std::size_t>(before)] && Augment(m, before);
        if (!augments) continue;
        m.next[static_cast<std::size_t>(left)] = to;
        m.previous[static_cast<std::size_t>(to)] = left;
        m.stepCost[static_cast<std::size_t>(to)] = cost;
        return true;
    }
    return false;
}

// Which later point each point goes to, such that the steps forward save
// the most against reaching their points anew, found exactly as the flow of
// least cost. Each round takes the distances in costs reduced by the node
// potentials, then as many augmenting paths as it can find along steps of
// reduced cost 0; an augmenting path saves a byte less each round, so that
// there are at most as many rounds as the largest saving.
std::vector<int> ForwardSteps(Search& search) {
    const int n = search.n;
    const int end = 2 * n;
    Matching m{n,
               {},
               std::vector<int>(static_cast<std::size_t>(n) + 1, 0),
               std::vector<int>(static_cast<std::size_t>(end) + 1, 0),
               std::vector<int>(static_cast<std::size_t>(n), -1),
               std::vector<int>(static_cast<std::size_t>(n), -1),
               std::vector<int>(static_cast<std::size_t>(n), 0),
               std::vector<int>(static_cast<std::size_t>(end) + 1, Far),
               std::vector<char>(static_cast<std::size_t>(end) + 1, 0)};
    // The steps that save, by where they start.
    const auto saving = [&](int from, int to) {
        return from < to ? search.costs.restart[static_cast<std::size_t>(to)] - Cost(search, from, to) : 0;
    };
    for (int to = 0; to < n; ++to) {
        for (int from : ListOf(search.costs.nearBefore, to)) {
            if (saving(from, to) > 0) ++m.forwardFirst[static_cast<std::size_t>(from) + 1];
        }
    }
    for (int left = 0; left < n; ++left)
        m.forwardFirst[static_cast<std::size_t>(left) + 1] += m.forwardFirst[static_cast<std::size_t>(left)];
    m.forward.resize(static_cast<std::size_t>(m.forwardFirst.back()));
    std::vector<int> filled(m.forwardFirst.begin(), m.forwardFirst.end() - 1);
    for (int to = 0; to < n; ++to) {
        for (int from : ListOf(search.costs.nearBefore, to)) {
            const int saved = saving(from, to);
            if (saved <= 0) continue;
            m.forward[static_cast<std::size_t>(filled[static_cast<std::size_t>(from)]++)] = {to, -saved};
            int& right = m.potential[static_cast<std::size_t>(n + to)];
            right = std::min(right, -saved);
        }
    }
    m.potential[static_cast<std::size_t>(end)] = *std::min_element(m.potential.begin() + n, m.potential.end() - 1);
    std::vector<std::vector<int>> buckets(1);
    while (true) {
        const int toEnd = Distances(m, buckets);
        // Paths that save nothing end it.
        if (toEnd >= Far || toEnd + m.potential[static_cast<std::size_t>(end)] >= 0) break;
        for (int node = 0; node <= end; ++node) {
            m.potential[static_cast<std::size_t>(node)] += std::min(m.distance[static_cast<std::size_t>(node)], toEnd);
        }
        std::fill(m.visited.begin(), m.visited.end(), 0);
        for (int left = 0; left < n; ++left) {
            if (m.next[static_cast<std::size_t>(left)] < 0 && !m.visited[static_cast<std::size_t>(left)])
                Augment(m, left);
        }
    }
    return m.next;
}

// The paths of the forward steps, joined: after the start, and after each
// path, the path whose first point is the cheapest to go to; then, while
// that saves, a path moved to another place in that order.
void CoverPath(Search& search) {
    const int n = search.n;
    const std::vector<int> next = ForwardSteps(search);
    std::vector<bool> hasBefore(static_cast<std::size_t>(n), false);
    for (int to : next) {
        if (to >= 0) hasBefore[static_cast<std::size_t>(to)] = true;
    }
    std::vector<int> firsts;
    std::vector<int> lastOf(static_cast<std::size_t>(n));  // [first point]: the path's last
    for (int point = 0; point < n; ++point) {
        if (hasBefore[static_cast<std::size_t>(point)]) continue;
        firsts.push_back(point);
        int last = point;
        while (next[static_cast<std::size_t>(last)] >= 0) last = next[static_cast<std::size_t>(last)];
        lastOf[static_cast<std::size_t>(point)] = last;
    }
    std::vector<int> paths;  // by their first points, in order
    for (int from = n; !firsts.empty();) {
        const auto cheapest = std::min_element(
            firsts.begin(), firsts.end(), [&](int a, int b) { return Cost(search, from, a) < Cost(search, from, b); });
        paths.push_back(*cheapest);
        from = lastOf[static_cast<std::size_t>(*cheapest)];
        firsts.erase(cheapest);
    }
    // Going from before the path at `place` (the start for 0) to a point,
    // and from a point on to that path (nothing after the last).
    const auto lastBefore = [&](int place) {
        return place == 0 ? n : lastOf[static_cast<std::size_t>(paths[static_cast<std::size_t>(place) - 1])];
    };
    const auto onTo = [&](int from, int place) {
        return place < static_cast<int>(paths.size()) ? Cost(search, from, paths[static_cast<std::size_t>(place)]) : 0;
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (int path = 0; path < static_cast<int>(paths.size()) && !moved; ++path) {
            const int first = paths[static_cast<std::size_t>(path)];
            const int last = lastOf[static_cast<std::size_t>(first)];
            const int saved =
                Cost(search, lastBefore(path), first) + onTo(last, path + 1) - onTo(lastBefore(path), path + 1);
            paths.erase(paths.begin() + path);
            int bestPlace = path;
            int bestCost = saved;
            for (int place = 0; place <= static_cast<int>(paths.size()); ++place) {
                const int cost =
                    Cost(search, lastBefore(place), first) + onTo(last, place) - onTo(lastBefore(place), place);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestPlace = place;
                }
            }
            paths.insert(paths.begin() + bestPlace, first);
            moved = bestPlace != path;
        }
    }
    search.line.reserve(static_cast<std::size_t>(n) + 2);
    search.line.assign(1, n);
    for (int first : paths) {
        for (int point = first; point >= 0; point = next[static_cast<std::size_t>(point)]) search.line.push_back(point);
    }
    search.line.push_back(n);
    Place(search, 1, n + 1);
}

// Moves the run at [first, first + length) to after the position `place`.
void MoveRun(Search& search, int first, int length, int place) {
    const auto begin = search.line.begin();
    if (place < first) {
        std::rotate(begin + place + 1, begin + first, begin + first + length);
        Place(search, place + 1, first + length);
    } else {
        std::rotate(begin + first, begin + first + length, begin + place + 1);
        Place(search, first, place + 1);
    }
}

// The best place for the run at [first, first + length) among those after
// a near point before its first point and before a near point after its
// last; moves it there where that saves.
bool ImproveRun(Search& search, int first, int length) {
    const int last = first + length - 1;
    const int head = At(search, first);
    const int tail = At(search, last);
    const int before = At(search, first - 1);
    const int after = At(search, last + 1);
    const int saved = Cost(search, before, head) + Cost(search, tail, after) - Cost(search, before, after);
    int bestGain = 0;
    int bestPlace = 0;
    const auto consider = [&](int place) {  // after the position `place`
        if (place >= first - 1 && place <= last) return;
        const int left = At(search, place);
        const int right = At(search, place + 1);
        const int gain = saved - (Cost(search, left, head) + Cost(search, tail, right) - Cost(search, left, right));
        if (gain > bestGain) {
            bestGain = gain;
            bestPlace = place;
        }
    };
    for (int point : ListOf(search.before, head)) {
        consider(point == search.n ? 0 : search.position[static_cast<std::size_t>(point)]);
    }
    for (int point : ListOf(search.after, tail)) {
        consider(search.position[static_cast<std::size_t>(point)] - 1);
    }
    if (bestGain == 0) return false;
    const int left = At(search, bestPlace);
    const int right = At(search, bestPlace + 1);
    MoveRun(search, first, length, bestPlace);
    for (int point : {before, after, head, tail, left, right}) Look(search, point);
    return true;
}

void Improve(Search& search) {
    while (!search.pending.empty()) {
        const int point = search.pending.back();
        search.pending.pop_back();
        search.isPending[static_cast<std::size_t>(point)] = false;
        bool moved = false;
        for (int length = 1; length <= MaxRun && !moved; ++length) {
            // The runs that begin and that end with the point.
            const int at = search.position[static_cast<std::size_t>(point)];
            const int firsts[2] = {at, at - length + 1};
            for (int i = 0; i < (length == 1 ? 1 : 2) && !moved; ++i) {
                const int first = firsts[i];
                moved = first >= 1 && first + length <= search.n + 1 && ImproveRun(search, first, length);
            }
        }
    }
}

}  // namespace

std::span<const int> ListOf(const PointLists& lists, int point) {
    return {lists.items.data() + lists.first[static_cast<std::size_t>(point)],
            lists.items.data() + lists.first[static_cast<std::size_t>(point) + 1]};
}

std::vector<int> ShortPath(const PathCosts& costs) {
    const int n = costs.points;
    Search search{costs,
                  n,
                  std::vector<std::uint8_t>(static_cast<std::size_t>((n + 1) * (n + 1)), Unknown),
                  {},
                  std::vector<int>(static_cast<std::size_t>(n)),
                  {},
                  std::vector<bool>(static_cast<std::size_t>(n), false),
                  {},
                  {}};
    for (int from = 0; from <= n; ++from) search.known[static_cast<std::size_t>(from * (n + 1) + n)] = 0;  // to the end
    FindNeighbours(search);
    CoverPath(search);
    // The paths' steps save against reaching their points anew; the joins
    // between the paths and the steps that save little are looked at.
    for (int index = n; index >= 1; --index) {
        const int point = At(search, index);
        if (search.costs.restart[static_cast<std::size_t>(point)] - Cost(search, At(search, index - 1), point) <= 1) {
            Look(search, point);
            Look(search, At(search, index - 1));
        }
    }
    Improve(search);
    return {search.line.begin() + 1, search.line.end() - 1};
}

}  // namespace vrt
