#!/usr/bin/env bash
# The table viewer following another window's editor.
#
# a mark seen elsewhere: window A runs the page editor and window B the table
#   viewer, each vrt in its own pseudo-terminal, both on page 1 and column
#   screen 1. Enter is written to A, which toggles the mark of the cell under
#   its cursor (set and taken off in turn); B, woken by the change of the
#   files, redraws that cell without a key. Timed from the write of Enter:
#   to the last byte of A's own answer, and to the last byte of B's answer,
#   each answer ending after 30 ms without output as in bench/keys.sh. B's
#   answer must show the cell as A's does (the mark in it when A's holds
#   it). Medians of 50, after two untimed. Budget: B's at most twice
#   A's.
# idle with three windows: an editor and two viewers open on one database,
#   nothing typed and nothing changed (A and B of the toggles, and a second
#   viewer opened after them); the system calls each makes in 5 s,
#   counted by strace attached to all three over the same 5 s, as
#   bench/keys.sh counts them. Budget: none for each.
#
# All in pseudo-terminals of 80 x 25 with TERM=xterm-256color, on a database
# of 17 rows by 100 columns of width 4 and 10,000 pages.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/follow.sh BUILD_DIR   (BUILD_DIR holds vrt)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
if [ ! -x "$binary" ]; then
    echo "follow: no $binary" >&2
    exit 1
fi
if ! command -v strace >/dev/null; then
    echo "follow: strace is needed to count the system calls (tools/ensure-deps.sh bench installs it)" >&2
    exit 1
fi
exec python3 - "$binary" "$(dirname "$0")" <<'PY'
import os, shutil, statistics, sys, tempfile

binary = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from bench_database import write_database
from bench_pty import PtyRun
from bench_windows import answers as window_answers, quiet_all, syscalls_while_idle as window_syscalls

figures_path = os.environ.get("VRT_BENCH_FIGURES")
Pages = 10000
Toggles = 50  # even, so that the page file ends as it began
WarmUp = 2  # untimed toggles first: the first Enter also makes the journal file
RatioBudget = 2.0
IdleSeconds = 5.0
FirstWait = 10.0
MarkGlyph = "\u263b".encode()  # how a marked cell is drawn
Enter = b"\r"


class Run(PtyRun):
    def read_until(self, text, timeout=10.0):
        if not super().read_until(text, timeout):
            sys.exit("follow: %r did not come" % text)


def answers(key, writer, runs):
    return window_answers(key, writer, runs, FirstWait)


def syscalls_while_idle(runs):
    return window_syscalls(runs, IdleSeconds)


def verdict(ok):
    return "within" if ok else "over"


def record(figure, value, budget, ok):
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("follow\t%s\t%s\t%s\t%s\n" % (figure, value, budget, verdict(ok)))


def start(directory, key, shows):
    """vrt at its menu, then the key that opens the editor or the viewer."""
    run = Run([binary], directory)
    runs.append(run)
    run.read_until(b"Press a number")
    run.quiet(0.3)
    run.answer(key)
    run.read_until(shows)
    run.quiet(0.3)
    return run


work = tempfile.mkdtemp(prefix="vrt-follow-bench-")
runs = []
try:
    write_database(work, Pages)
    editor = start(work, b"2", b"Record")
    viewer = start(work, b"3", b"Exit Viewer")

    editor_ms, viewer_ms = [], []
    for n in range(WarmUp + Toggles):
        got = answers(Enter, editor, [editor, viewer])
        (mine, mine_ms), (seen, seen_ms) = got[editor], got[viewer]
        if mine_ms is None:
            sys.exit("follow: the editor did not answer Enter")
        if seen_ms is None:
            sys.exit("follow: the viewer did not show the editor's mark within %.0f s" % FirstWait)
        if (MarkGlyph in mine) != (MarkGlyph in seen):
            sys.exit("follow: the viewer's frame does not show the cell as the editor's does (%r against %r)"
                     % (seen, mine))
        if n >= WarmUp:
            editor_ms.append(mine_ms)
            viewer_ms.append(seen_ms)

    viewer_two = start(work, b"3", b"Exit Viewer")
    quiet_all(runs, 0.5)
    idle = syscalls_while_idle([editor, viewer, viewer_two])

    mine, seen = statistics.median(editor_ms), statistics.median(viewer_ms)
    ratio = seen / mine
    ok = ratio <= RatioBudget
    print("follow: Enter in the editor (a mark set or taken off) to the last byte of the viewer's frame in the other"
          " window %.3f ms (90th percentile %.3f ms), to the last byte of the editor's own answer %.3f ms"
          " (90th percentile %.3f ms): ratio %.2f (%s the budget of %.1f), medians of %d"
          % (seen, statistics.quantiles(viewer_ms, n=10)[-1], mine, statistics.quantiles(editor_ms, n=10)[-1],
             ratio, verdict(ok), RatioBudget, Toggles))
    record("key to last byte: editor Enter (a mark) to a viewer in another window against the editor",
           "%.3f ms against %.3f ms, ratio %.2f" % (seen, mine, ratio), "ratio at most %.1f" % RatioBudget, ok)
    beside = ("two viewers", "the editor and the second viewer", "the editor and the first viewer")
    for name, others, (calls, first, sent) in zip(("the editor", "the first viewer", "the second viewer"), beside, idle):
        print("follow: %s, with an editor and two viewers open on one database, waiting %.0f s: %d system calls%s,"
              " %d bytes to its terminal" % (name, IdleSeconds, calls, (" (" + "; ".join(first) + ")") if first else "",
                                             sent))
        record("system calls in 5 s of %s beside %s" % (name, others), "%d" % calls,
               "none", calls == 0)
finally:
    for run in runs:
        run.stop()
    shutil.rmtree(work, ignore_errors=True)
PY
