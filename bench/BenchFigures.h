#pragma once
// What the benchmark programs share: times in milliseconds, medians, and a
// figure added to the file named by VRT_BENCH_FIGURES, as a line of
// tab-separated fields (group, figure, value, budget, verdict) that
// bench/run.sh turns into its table.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void RecordFigure(const char* group, const std::string& figure, const std::string& value,
                         const std::string& budget, bool within) {
    const char* path = std::getenv("VRT_BENCH_FIGURES");
    if (path == nullptr || *path == '\0') return;
    std::ofstream(path, std::ios::app) << group << '\t' << figure << '\t' << value << '\t' << budget << '\t'
                                       << (within ? "within" : "over") << '\n';
}

}  // namespace bench
