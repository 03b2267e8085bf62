/*
 * Builds the words a refusal shows about a lock's holders from a LockHolding. With no listed
 * process only the file's mark speaks; otherwise the choice is between holders stopped in this
 * terminal and a list of logins, worded by what the holders do. Widths are byte counts, which
 * equal columns because logins and commands arrive as printable ASCII.
 */
#include "storage/locks/LockHolderText.h"

#include <algorithm>

namespace vrt {

namespace {

const std::string StoppedBefore = "a stopped ";
const std::string StoppedAfter = " in this terminal holds it: type fg";

// The words where no holder is known but by the file's mark.
std::string MarkText(LockHolder kind) {
    if (kind == LockHolder::Nobody || kind == LockHolder::Editor) return "it is being edited elsewhere";
    return "vrt-data " + DataCommandName(kind) + (kind == LockHolder::DataRepair ? " --repair" : "") +
           (kind == LockHolder::DataForget ? " --forget-before" : "") + " is changing it";
}

// The first shown of names, then how many more: "a, b and 2 others".
std::string Joined(const std::vector<std::string>& names, std::size_t shown) {
    // shown must not exceed names.size(), or the range runs past the end and rest wraps. The count
    // of the rest becomes a last part of its own, so it gets the "and".
    std::vector<std::string> parts(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shown));
    const std::size_t rest = names.size() - shown;
    if (rest > 0) parts.push_back(std::to_string(rest) + (rest == 1 ? " other" : " others"));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

std::string Cut(const std::string& text, std::size_t room) {
    if (text.size() <= room) return text;
    return text.substr(0, room > 3 ? room - 3 : 0) + "...";
}

}  // namespace

std::string HolderText(const LockHolding& holding) {
    if (holding.processes.empty()) return MarkText(holding.kind);
    if (StoppedHere(holding)) {
        // The fixed words take 10 and 35 of the 54 columns, leaving 9: "vrt-data" fits whole, and
        // a longer command keeps 6 characters before the dots.
        const std::size_t room = HolderTextWidth - StoppedBefore.size() - StoppedAfter.size();
        return StoppedBefore + Cut(holding.processes.front().command, room) + StoppedAfter;
    }
    const std::vector<std::string> logins = HolderLogins(holding);
    const LockHolder kind = HoldingKind(holding);
    std::string before;
    // The verb follows the number of logins, not of processes: two windows of alice still give
    // "alice is editing it".
    std::string after = logins.size() > 1 ? " are editing it" : " is editing it";
    if (kind != LockHolder::Nobody && kind != LockHolder::Editor) {
        before = "vrt-data " + DataCommandName(kind) + " (";
        after = ") is changing it";
    }
    return before + NameList(logins, HolderTextWidth - before.size() - after.size()) + after;
}

std::vector<std::string> HolderLogins(const LockHolding& holding) {
    std::vector<std::string> logins;
    for (const HolderProcess& holder : holding.processes) {
        if (std::find(logins.begin(), logins.end(), holder.login) == logins.end()) logins.push_back(holder.login);
    }
    return logins;
}

std::string NameList(const std::vector<std::string>& names, std::size_t room) {
    if (names.empty()) return "";
    // Tries the longest list first. In 19 columns alice, bob and carol need 20, "alice, bob and 1
    // other" needs 22, so "alice and 2 others" with 18 is taken.
    for (std::size_t shown = names.size(); shown > 0; --shown) {
        const std::string text = Joined(names, shown);
        if (text.size() <= room) return text;
    }
    // Not even one whole name fits, so the first is cut and the count after it, empty for a single
    // name, is kept whole.
    const std::string others = Joined(names, 1).substr(names.front().size());
    return Cut(names.front(), room > others.size() ? room - others.size() : 0) + others;
}

bool StoppedHere(const LockHolding& holding) {
    // all_of is true of an empty list, hence the first test. One holder still running elsewhere
    // makes this false, as fg alone would not free the file.
    return !holding.processes.empty() && std::all_of(holding.processes.begin(), holding.processes.end(),
                                                     [](const HolderProcess& p) { return p.stopped && p.here; });
}

LockHolder HoldingKind(const LockHolding& holding) {
    // The mark wins over the processes, and an Editor mark is returned as Editor, so callers test
    // for both Nobody and Editor.
    if (holding.kind != LockHolder::Nobody) return holding.kind;
    for (const HolderProcess& holder : holding.processes) {
        if (holder.kind != LockHolder::Nobody) return holder.kind;
    }
    return LockHolder::Nobody;
}

std::string DataCommandName(LockHolder kind) {
    switch (kind) {
        case LockHolder::DataImport:
            return "import";
        case LockHolder::DataRepair:
            return "check";
        case LockHolder::DataForget:
            return "history";
        case LockHolder::DataLayout:
            return "layout";
        case LockHolder::Nobody:
        case LockHolder::Editor:
            break;
    }
    return "";
}

}  // namespace vrt
