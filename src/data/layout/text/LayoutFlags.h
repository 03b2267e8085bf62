#pragma once
// The layout command's flags for scripts: each a change of the layout, made
// one after another on the layout as the flags before it left it.

#include <span>
#include <string>
#include <vector>

#include "data/layout/LayoutPlan.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// A flag as the command line gave it: its name ("--add-row") and values.
struct LayoutFlag {
    std::string name;
    std::vector<std::string> values;
};

// What the command line takes: each flag's name, how many values follow it,
// their names and what it does.
struct LayoutFlagForm {
    const char* name;
    int values;
    const char* valueNames;
    const char* help;
};
std::span<const LayoutFlagForm> LayoutFlagForms();

// The change the flags ask of the layout old, made one flag after another:
// --rename-row N TITLE, --add-row TITLE [--after N] (after row N, 0 for the
// first place; at the end without it), --remove-row N, --move-row N --to M
// (to be row M), the same for columns, --row-title-width W (the longest row
// title, as the layout's text gives it), --column-width W.
// A row or column is named by its title in any letter case or else by its
// number, as it stands after the flags before. problems gets every flag that
// cannot be made, which then changes nothing. The plan is not checked
// (LayoutChecks.h).
LayoutPlan PlanFromFlags(const DatabaseLayout& old, const std::vector<LayoutFlag>& flags,
                         std::vector<std::string>& problems);

}  // namespace vrt
