/*
 * Compares a plan with the database as it is now opened and gathers each mismatch as a message;
 * nothing is written. A parameter file written in between ends the check at once, because the
 * plan's row and column numbers then refer to a layout that may be gone. The other checks add to
 * one list, so that they are all told together. The last one parses the new file's bytes and
 * encodes them again to see that the two agree.
 */
#include "data/layout/change/PlanFit.h"

#include <algorithm>

#include "data/DataText.h"
#include "storage/ParameterFile.h"

namespace vrt {

namespace {

bool SameLoad(const LoadedFile& a, const LoadedFile& b) {
    return a.read == b.read && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.changedNs == b.changedNs;
}

// What keeps one list of sources (rowFrom or columnFrom) from fitting.
void CheckSources(const std::vector<int>& from, int newCount, int oldCount, const char* what,
                  std::vector<std::string>& problems) {
    const std::string lines = std::string(what) + "s";
    // With the wrong number of sources, only that is told and the entries are not examined.
    if (static_cast<int>(from.size()) != newCount) {
        problems.push_back("the plan gives " + std::to_string(from.size()) + " sources for " +
                           std::to_string(newCount) + " " + lines);
        return;
    }
    // Slot n stands for old line n, and slot 0 is never tested, since any number of lines may be
    // new. With 3 old rows, {1, 1, 0, 0, 4} gives two problems: 1 is taken twice and 4 is out of
    // range. A negative count is raised to 0 before it becomes a size.
    std::vector<bool> taken(static_cast<std::size_t>(std::max(oldCount, 0)) + 1, false);
    for (const int source : from) {
        // The range is tested first, so that taken is only indexed within its bounds.
        if (source < 0 || source > oldCount) {
            problems.push_back("the plan takes " + std::string(what) + " " + std::to_string(source) + " of " +
                               std::to_string(oldCount) + " " + lines);
        } else if (source > 0 && taken[static_cast<std::size_t>(source)]) {
            problems.push_back("the plan takes " + std::string(what) + " " + std::to_string(source) + " twice");
        } else {
            taken[static_cast<std::size_t>(source)] = true;
        }
    }
}

}  // namespace

std::vector<std::string> PlanProblems(const Database& database, const LayoutPlan& plan, const std::string& newBytes) {
    const DatabaseLayout& old = database.layout;
    const DatabaseLayout& now = plan.layout;
    const std::string shown = Printable(old.parameterFileName);
    if (!SameLoad(old.loadedFrom, now.loadedFrom)) {
        return {shown + " was written since its layout was read; read it again"};
    }
    std::vector<std::string> problems;
    if (now.pageFileName != old.pageFileName) {
        problems.push_back("the plan names the page file " + Printable(now.pageFileName) + ", " + shown + " " +
                           Printable(old.pageFileName));
    }
    CheckSources(plan.rowFrom, now.rowCount, old.rowCount, "row", problems);
    CheckSources(plan.columnFrom, now.columnCount, old.columnCount, "column", problems);
    // What vrt would make of the new parameter file, read back.
    DatabaseLayout readBack;
    readBack.parameterFileName = old.parameterFileName;
    // The bytes are compared only when the parser accepts them, so a refused layout gives one
    // message here, not two.
    if (const std::string refused = LayoutFromBytes(newBytes, readBack); !refused.empty()) {
        problems.push_back("vrt would refuse the new layout: " + refused);
    } else if (EncodeParameterFile(readBack) != newBytes) {
        problems.push_back("the new titles do not read back as they are written");
    }
    return problems;
}

}  // namespace vrt
