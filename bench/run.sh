#!/usr/bin/env bash
# Prints the figures: start-up against a minimal curses program, idle CPU and
# memory, the main menu's cost while it waits, the table viewer's, the page
# editor's (its block and the mouse among them), the journal's, the viewer
# following an editor in another window, several editors on one database and
# vrt-data's; at the end one table of every figure with its budget and a
# verdict. Each part prints its own lines as it goes and adds its figures to
# the file named by VRT_BENCH_FIGURES, from which the table is made.
#
# usage: bash bench/run.sh BUILD_DIR   (a build with -DVRT_BENCH=ON)
set -u
build=${1:-build-bench}
here=$(dirname "$0")
figures=$(mktemp "${TMPDIR:-/tmp}/vrt-bench-figures-XXXXXX")
trap 'rm -f "$figures"' EXIT
export VRT_BENCH_FIGURES=$figures

# A part that fails is named under the table; the others still run.
failed=()
run_part() {
    local name=$1
    shift
    "$@" || failed+=("$name")
}
run_part terminal_bench "$build/bench/terminal_bench" --benchmark_counters_tabular=true
for script in "$here"/menu*.sh; do
    [ -e "$script" ] && run_part "$(basename "$script")" bash "$script" "$build"
done
run_part viewer.sh bash "$here/viewer.sh" "$build"
run_part editor.sh bash "$here/editor.sh" "$build"
run_part keys.sh bash "$here/keys.sh" "$build"
run_part block.sh bash "$here/block.sh" "$build"
run_part journal.sh bash "$here/journal.sh" "$build"
run_part follow.sh bash "$here/follow.sh" "$build"
run_part team.sh bash "$here/team.sh" "$build"
run_part insert_delete "$build/bench/insert_delete"
run_part find_pages "$build/bench/find_pages"
run_part totals_pages "$build/bench/totals_pages"
run_part data.sh bash "$here/data.sh" "$build"
run_part layout.sh bash "$here/layout.sh" "$build"
run_part answers.sh bash "$here/answers.sh" "$build"

echo
python3 - "$figures" ${failed[@]+"${failed[@]}"} <<'PY'
import sys

path, failed = sys.argv[1], sys.argv[2:]
groups = {"terminal": "start-up and idle", "menu": "main menu", "editor": "page editor", "viewer": "table viewer", "data": "vrt-data", "keys": "answers to keys", "find": "find", "follow": "another window", "team": "editors side by side"}
rows = []
with open(path) as f:
    for line in f:
        fields = line.rstrip("\n").split("\t")
        if len(fields) == 5:
            rows.append(fields)

header = ("part", "figure", "measured", "budget", "verdict")
table = [header] + [(groups.get(g, g), figure, value, budget, verdict) for g, figure, value, budget, verdict in rows]
widths = [max(len(row[i]) for row in table) for i in range(len(header))]
def line(row):
    return "| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |"
print(line(header))
print("|" + "|".join("-" * (width + 2) for width in widths) + "|")
for row in table[1:]:
    print(line(row))
over = sum(1 for row in rows if row[4] != "within")
print()
print("%d figures, %d within the budget, %d over" % (len(rows), len(rows) - over, over))
for name in failed:
    print("%s did not finish: its figures are missing" % name)
PY
exit 0
