#!/usr/bin/env bash
# The page editor's block and the mouse, against Enter on one cell.
#
# block: Enter on a block of a whole page (17 rows by 100 columns, the block
#   stretched by Shift with the arrows over all six column screens, every
#   cell set and then cleared by turns), key to last byte, against Enter on
#   one cell in a second editor. Budget: at most 1.5 times the Enter.
# click: a click on a cell (the press and the release of the left button in
#   the SGR form, written together; the cell set or cleared, the cursor put
#   there, by turns on two cells so that it moves each time), key to last
#   byte, against the same Enter. Budget: at most 1.5 times the Enter.
#
# The two editors run on copies of one database of 17 x 100 cells of width
# 4 and 10,000 pages, each in a pseudo-terminal of 80 x 25 with
# TERM=xterm-256color; their keys are written in turn, Rounds of each, and
# the medians are compared. An answer ends after 30 ms without output.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/block.sh BUILD_DIR   (BUILD_DIR holds vrt)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
if [ ! -x "$binary" ]; then
    echo "block: no $binary" >&2
    exit 1
fi
exec python3 - "$binary" "$(dirname "$0")" <<'PY'
import os, shutil, statistics, sys, tempfile

binary = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from bench_database import write_database, Rows, Columns, TitleWidth, Width
from bench_pty import PtyRun

figures_path = os.environ.get("VRT_BENCH_FIGURES")
Rounds = 31
RatioBudget = 1.5
ShiftDown, ShiftRight = b"\x1b[1;2B", b"\x1b[1;2C"


def click(row, column):
    at = b"%d;%d" % (column, row)
    return b"\x1b[<0;" + at + b"M" + b"\x1b[<0;" + at + b"m"


# Two cells of the first column screen, on grid rows 3 and 9: their marks
# stand one column into their blocks.
Clicks = [click(3 + 1, TitleWidth + 2 * Width + 1), click(9 + 1, TitleWidth + 7 * Width + 1)]


class Editor(PtyRun):
    def __init__(self, work):
        super().__init__([binary], work)
        if not self.read_until(b"Press a number"):
            sys.exit("block: the menu did not come")
        self.quiet(0.3)
        self.answer(b"2")
        if not self.read_until(b"Record 1 of 10000"):
            sys.exit("block: the editor did not open")
        self.quiet(0.2)

    def timed(self, key):
        _, first, last = self.answer(key)
        if first is None:
            sys.exit("block: no answer to %r" % key)
        return 1000 * last


def record(figure, value, budget, ok):
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("editor\t%s\t%s\t%s\t%s\n" % (figure, value, budget, "within" if ok else "over"))


root = tempfile.mkdtemp(prefix="vrt-block-bench-")
runs = []
try:
    works = []
    for name in ("block", "cell"):
        work = os.path.join(root, name)
        os.mkdir(work)
        write_database(work, 10000)
        works.append(work)
    blocked = Editor(works[0])
    runs.append(blocked)
    single = Editor(works[1])
    runs.append(single)
    for _ in range(Rows - 1):
        blocked.answer(ShiftDown)
    for _ in range(Columns - 1):
        blocked.answer(ShiftRight)

    enters, blocks, clicks = [], [], []
    for n in range(Rounds):
        enters.append(single.timed(b"\r"))
        blocks.append(blocked.timed(b"\r"))
        clicks.append(single.timed(Clicks[n % 2]))
        if n == 0:
            # The block is the whole page: its cells are now all set, or all clear.
            with open(os.path.join(works[0], "V.@#@"), "rb") as f:
                cells = f.read(Rows * Columns)
            if len(set(cells)) != 1:
                sys.exit("block: Enter did not set or clear every cell of the page")
    enter_ms = statistics.median(enters)
    for name, samples in (("Enter on a block of a whole 17 x 100 page", blocks), ("a click on a cell", clicks)):
        ms = statistics.median(samples)
        ratio = ms / enter_ms
        ok = ratio <= RatioBudget
        value = "%.3f ms against Enter on one cell's %.3f ms, ratio %.2f" % (ms, enter_ms, ratio)
        print("block: %s, key to last byte: %s (%s the budget of %.1f; medians of %d)"
              % (name, value, "within" if ok else "over", RatioBudget, Rounds))
        record("key to last byte: " + name, value, "ratio at most %.1f to Enter on one cell" % RatioBudget, ok)
finally:
    for run in runs:
        run.stop()
    shutil.rmtree(root, ignore_errors=True)
PY
