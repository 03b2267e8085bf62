#!/usr/bin/env bash
# Prints the figures: start-up against a minimal curses program, idle CPU,
# memory, and the main menu's cost while it waits.
set -u
build=${1:-build-bench}
here=$(dirname "$0")
"$build/bench/terminal_bench" --benchmark_counters_tabular=true
for script in "$here"/menu*.sh; do
    [ -e "$script" ] && bash "$script" "$build"
done
bash "$here/viewer.sh" "$build"
bash "$here/editor.sh" "$build"
exit 0
