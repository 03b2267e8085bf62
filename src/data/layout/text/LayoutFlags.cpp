/*
 * Turns the layout flags into a plan by applying them one after another to an unchanged one. Each
 * flag sees the rows and columns as the flags before it left them, so their order matters. For
 * rows and for columns, the titles, the sources and the count are changed together and must stay
 * in step. A flag that fails adds a problem and leaves the plan as it was, and the rest are still
 * tried, so one run can tell several problems. Limits on counts and widths are not tested here but
 * by LayoutProblems afterwards.
 */
#include "data/layout/text/LayoutFlags.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "data/DataText.h"
#include "data/answers/GridPlaces.h"
#include "data/layout/text/LayoutChecks.h"
#include "data/layout/text/UnchangedPlan.h"

namespace vrt {

namespace {

// The number after each name is how many values the flag takes. PlanFromFlags tests it before Make
// runs, which is why the functions below read values[0] and values[1] unchecked. A flag added here
// needs its own branch in Make, whose last branch takes whatever is left for --to.
constexpr LayoutFlagForm Forms[] = {
    {"--rename-row", 2, "N TITLE", "give row N the title TITLE"},
    {"--rename-column", 2, "N TITLE", "give column N the title TITLE"},
    {"--add-row", 1, "TITLE", "add an empty row, after the last one or --after N\n(0 for the first place)"},
    {"--add-column", 1, "TITLE", "add an empty column, after the last one or --after N\n(0 for the first place)"},
    {"--after", 1, "N", "with --add-row or --add-column: where the new one goes"},
    {"--remove-row", 1, "N", "remove row N and its marks from every page (with\n--force when a page marks it)"},
    {"--remove-column", 1, "N", "remove column N and its marks from every page (with\n--force when a page marks it)"},
    {"--move-row", 1, "N", "move row N with its marks to be row --to M"},
    {"--move-column", 1, "N", "move column N with its marks to be column --to M"},
    {"--to", 1, "M", "with --move-row or --move-column: the place it goes to"},
    {"--row-title-width", 1, "W", "the characters of the longest row title (1 to 40)"},
    {"--column-width", 1, "W", "the width of every column, its title 1 less (1 to\n75 - the row title width)"},
};

// The rows or the columns of the plan as the flags change them.
struct Axis {
    // Finds the place a user's text names, as an index from 0 into titles and from. The other
    // members refer to the plan itself, so a change through them is a change of the plan.
    bool (*find)(const DatabaseLayout&, const std::string&, int&, std::string&);
    std::vector<std::string>& titles;
    std::vector<int>& from;
    int& count;
};

struct Making {
    LayoutPlan& plan;
    Axis rows;
    Axis columns;
    std::vector<std::string>& problems;
};

bool Find(Making& making, const Axis& axis, const LayoutFlag& flag, const std::string& given, int& place) {
    std::string error;
    // Looks in the plan's layout, not the old one, so numbers follow earlier flags. With 3 rows,
    // --remove-row 1 and then --rename-row 1 X renames what was row 2.
    if (axis.find(making.plan.layout, given, place, error)) return true;
    making.problems.push_back(flag.name + ": " + error);
    return false;
}

bool Title(Making& making, const LayoutFlag& flag, const std::string& typed, std::string& bytes) {
    std::string problem;
    if (TitleBytes(typed, bytes, problem)) return true;
    making.problems.push_back(flag.name + " \"" + Printable(typed) + "\": " + problem);
    return false;
}

void Rename(Making& making, Axis& axis, const LayoutFlag& flag) {
    int place = 0;
    std::string title;
    // The title is not converted when the place is not found, so only the first of the two
    // problems is told. The source stays as it is: a renamed line keeps its marks.
    if (!Find(making, axis, flag, flag.values[0], place) || !Title(making, flag, flag.values[1], title)) return;
    axis.titles[static_cast<std::size_t>(place)] = std::move(title);
}

// after is the --after that followed, or null.
void Add(Making& making, Axis& axis, const LayoutFlag& flag, const LayoutFlag* after) {
    std::string title;
    if (!Title(making, flag, flag.values[0], title)) return;
    // Without --after, the new line goes behind the last one.
    int at = axis.count;
    if (after != nullptr) {
        const std::string& given = after->values[0];
        std::string error;
        if (axis.find(making.plan.layout, given, at, error)) {
            // find gives the index of the named line and the new one goes behind it: --after 2
            // finds index 1 and inserts at 2, the third place.
            ++at;
        } else if (TrimBlanks(given) == "0") {
            // 0 means the first place, but it is tried only once find has refused the text.
            at = 0;
        } else {
            making.problems.push_back(flag.name + " --after: " + error);
            return;
        }
    }
    axis.titles.insert(axis.titles.begin() + at, std::move(title));
    // Source 0 marks a line with no old one behind it; MapRecords fills its cells instead of
    // copying them.
    axis.from.insert(axis.from.begin() + at, 0);
    ++axis.count;
}

void Remove(Making& making, Axis& axis, const LayoutFlag& flag) {
    int place = 0;
    if (!Find(making, axis, flag, flag.values[0], place)) return;
    axis.titles.erase(axis.titles.begin() + place);
    // With its source gone from the list, RemovedLines reports the old line as removed; a line
    // that an earlier flag added has source 0 and leaves no trace. The last line may go too: the
    // count of 0 is refused later by LayoutProblems.
    axis.from.erase(axis.from.begin() + place);
    --axis.count;
}

// to is the place in the finished list, because the item is taken out before it is put back.
// Moving index 0 of A B C D to 2 leaves B C D and then gives B C A D. The last index is valid too
// and puts the item at the end.
template <typename List>
void MoveWithin(List& list, int from, int to) {
    auto moved = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moved));
}

void Move(Making& making, Axis& axis, const LayoutFlag& flag, const LayoutFlag* to) {
    if (to == nullptr) {
        making.problems.push_back(flag.name + " " + Printable(flag.values[0]) + " needs --to M after it");
        return;
    }
    int from = 0, place = 0;
    // Both places are looked up before anything moves, so --to M names a place in the list as it
    // stood before this flag, and M must be an existing line.
    if (!Find(making, axis, flag, flag.values[0], from) || !Find(making, axis, *to, to->values[0], place)) return;
    // Titles and sources move alike, so the marks go with the title; the count does not change.
    MoveWithin(axis.titles, from, place);
    MoveWithin(axis.from, from, place);
}

// The flag's whole number, unless it is said why there is none.
std::optional<int> Width(Making& making, const LayoutFlag& flag) {
    const std::string_view given = TrimBlanks(flag.values[0]);
    // Digits only, so a sign is refused, and at most nine of them: 999999999 still fits a 32-bit
    // int, so stoi cannot overflow. A 0 passes here and is refused later by LayoutProblems.
    if (given.empty() || given.size() > 9 || given.find_first_not_of("0123456789") != std::string_view::npos) {
        making.problems.push_back(flag.name + " needs a whole number, not \"" + Printable(flag.values[0]) + "\"");
        return std::nullopt;
    }
    return std::stoi(std::string(given));
}

// Gives a pointer into the constant table, or null for a name that is not in it.
const LayoutFlagForm* FormOf(const std::string& name) {
    const auto found =
        std::find_if(std::begin(Forms), std::end(Forms), [&](const LayoutFlagForm& form) { return name == form.name; });
    return found == std::end(Forms) ? nullptr : found;
}

// The flag after index when it is named follower, which then belongs to
// the flag at index.
const LayoutFlag* Follower(const std::vector<LayoutFlag>& flags, std::size_t& index, const char* follower) {
    // A follower with the wrong number of values is not taken; the loop in PlanFromFlags then
    // reaches it and reports it by itself.
    if (index + 1 >= flags.size() || flags[index + 1].name != follower || flags[index + 1].values.size() != 1) {
        return nullptr;
    }
    // Moving index on makes the caller's loop skip the follower: for --add-row at 0 with --after
    // at 1, index becomes 1 and the loop goes on at 2. It counts as used even when the add or move
    // itself fails.
    return &flags[++index];
}

void Make(Making& making, const std::vector<LayoutFlag>& flags, std::size_t& index) {
    const LayoutFlag& flag = flags[index];
    const std::string& name = flag.name;
    // The width flags also get the columns here, but do not use them.
    Axis& axis = name.ends_with("-row") ? making.rows : making.columns;
    if (name == "--rename-row" || name == "--rename-column") {
        Rename(making, axis, flag);
    } else if (name == "--add-row" || name == "--add-column") {
        Add(making, axis, flag, Follower(flags, index, "--after"));
    } else if (name == "--remove-row" || name == "--remove-column") {
        Remove(making, axis, flag);
    } else if (name == "--move-row" || name == "--move-column") {
        Move(making, axis, flag, Follower(flags, index, "--to"));
    } else if (name == "--row-title-width") {
        // The user gives the longest title's characters, while the layout holds that plus the
        // margin. A refused number leaves the old width.
        if (const auto longest = Width(making, flag)) making.plan.layout.rowTitleWidth = RowTitleWidthOf(*longest);
    } else if (name == "--column-width") {
        if (const auto width = Width(making, flag)) making.plan.layout.columnWidth = *width;
    } else if (name == "--after") {
        // Reached only when no add flag took this --after: it stands alone, comes second, or
        // follows some other flag.
        making.problems.push_back("--after goes right after --add-row or --add-column");
    } else {
        making.problems.push_back("--to goes right after --move-row or --move-column");
    }
}

}  // namespace

std::span<const LayoutFlagForm> LayoutFlagForms() { return Forms; }

LayoutPlan PlanFromFlags(const DatabaseLayout& old, const std::vector<LayoutFlag>& flags,
                         std::vector<std::string>& problems) {
    LayoutPlan plan = UnchangedPlan(old);
    DatabaseLayout& layout = plan.layout;
    // Each axis binds to the members of this one plan, so the plan must stay in place until the
    // loop is done.
    Making making{plan,
                  {FindRow, layout.rowTitles, plan.rowFrom, layout.rowCount},
                  {FindColumn, layout.columnTitles, plan.columnFrom, layout.columnCount},
                  problems};
    // A failed flag does not stop the loop, so a later problem can follow from an earlier one:
    // after an --add-row that was refused, the number meant for the new row may not be found.
    for (std::size_t index = 0; index < flags.size(); ++index) {
        const LayoutFlag& flag = flags[index];
        const LayoutFlagForm* form = FormOf(flag.name);
        if (form == nullptr) {
            problems.push_back(flag.name + " is not a flag of layout");
        } else if (flag.values.size() != static_cast<std::size_t>(form->values)) {
            problems.push_back(flag.name + " takes " + Counted(form->values, "value"));
        } else {
            Make(making, flags, index);
        }
    }
    return plan;
}

}  // namespace vrt
