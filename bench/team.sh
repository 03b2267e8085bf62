#!/usr/bin/env bash
# Several page editors on one database at once.
#
# a mark reaches another editor: windows A and B both run the page editor on
#   page 1, the cursor of each on its first cell. Enter is written to A,
#   which toggles the mark of that cell (set and taken off in turn); B,
#   woken by the change of the files, redraws the cell without a key. Timed
#   from the write of Enter: to the last byte of A's own answer, and to the
#   last byte of B's answer, each answer ending after 30 ms without output
#   as in bench/keys.sh. B's answer must show the cell as A's does (the mark
#   in it when A's holds it). Medians of 50, after two untimed. Budget: B's
#   at most twice A's.
# idle with three windows: A and B, and a viewer opened after them on the
#   same database, nothing typed; the system calls each makes in 5 s,
#   counted by strace attached to all three over the same 5 s. Budget: none
#   for each.
# a mark key in one of four busy editors: four editors on one database, on
#   pages 1 to 4. A driver of its own (a process apart from the one that
#   times) keeps the editors of pages 2 to 4 busy: each is given a key
#   after a gap drawn at random between 50 and 100 ms, Enter four times in
#   five and an arrow (Right and Left in turn) the fifth, so each makes
#   some 10 changes a second and the three some 30 together. That is a
#   fast typist's pace (10 to 13 keys a second) held by all three at once,
#   the most three people marking cells side by side would give; the
#   random gaps keep the driver's keys from falling in step with the ones
#   timed. The editor of page 1 is timed: Enter (a mark set or taken off)
#   to the last byte of its answer, medians of 50 after two untimed,
#   against the same Enter in a lone editor (no other window open) on a
#   database of its own, timed first. Budget: at most 1.5 times the lone
#   editor's. Then, with no budget, the same Enter while the three are
#   given their next key as soon as their answer to the last begins (as
#   fast as they can go): every change is made under the one change lock,
#   so this tells how long a key waits behind the others' changes. Beside
#   each, the changes a second the three made meanwhile, counted from the
#   journal.
#
# All in pseudo-terminals of 80 x 25 with TERM=xterm-256color, on databases
# of 17 rows by 100 columns of width 4 and 10,000 pages.
#
# With VRT_BENCH_FIGURES naming a file, each figure with a budget is also
# added to it as a line of tab-separated fields: group, figure, value,
# budget, verdict.
#
# usage: bash bench/team.sh BUILD_DIR   (BUILD_DIR holds vrt)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
if [ ! -x "$binary" ]; then
    echo "team: no $binary" >&2
    exit 1
fi
if ! command -v strace >/dev/null; then
    echo "team: strace is needed to count the system calls (tools/ensure-deps.sh bench installs it)" >&2
    exit 1
fi
exec python3 - "$binary" "$(dirname "$0")" <<'PY'
import os, random, select, shutil, statistics, sys, tempfile, time, traceback

binary = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from bench_database import write_database
from bench_pty import PtyRun
from bench_windows import answers, quiet_all, syscalls_while_idle

figures_path = os.environ.get("VRT_BENCH_FIGURES")
Pages = 10000
Toggles = 50  # even, so that the cell timed ends as it began
WarmUp = 2  # untimed toggles first: the first Enter also makes the journal file
FollowBudget = 2.0
BusyBudget = 1.5
IdleSeconds = 5.0
FirstWait = 10.0
SteadyGap = (0.050, 0.100)  # seconds between two keys to one busy editor
ArrowEvery = 5  # one key in so many is an arrow
FastTimeout = 0.2  # as fast as they can: a key whose answer has not begun by then is followed anyway
MarkGlyph = "\u263b".encode()  # how a marked cell is drawn
Enter, Right, Left, PageDown = b"\r", b"\x1bOC", b"\x1bOD", b"\x1b[6~"
Journal = "V.JNL"


class Run(PtyRun):
    def read_until(self, text, timeout=10.0):
        if not super().read_until(text, timeout):
            sys.exit("team: %r did not come" % text)


def verdict(ok):
    return "within" if ok else "over"


def record(figure, value, budget, ok):
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("team\t%s\t%s\t%s\t%s\n" % (figure, value, budget, verdict(ok)))


def start(directory, key, shows, page=1):
    """vrt at its menu, then the key that opens the editor or the viewer, and
    Page Down to the page asked for."""
    run = Run([binary], directory)
    runs.append(run)
    run.read_until(b"Press a number")
    run.quiet(0.3)
    run.answer(key)
    run.read_until(shows)
    run.quiet(0.3)
    for _ in range(page - 1):
        if run.answer(PageDown)[2] is None:
            sys.exit("team: the editor did not answer Page Down")
    return run


def stop(stopped):
    for run in stopped:
        run.stop()
        runs.remove(run)


def database():
    work = tempfile.mkdtemp(prefix="vrt-team-bench-")
    works.append(work)
    write_database(work, Pages)
    return work


def journal_lines(work):
    try:
        with open(os.path.join(work, Journal), "rb") as f:
            return f.read().count(b"\n")
    except FileNotFoundError:
        return 0


def busy_key(count):
    """The count-th key a busy editor is given: Enter, and one in ArrowEvery
    an arrow, Right and Left in turn so that the cursor stays near."""
    if count % ArrowEvery != ArrowEvery - 1:
        return Enter
    return Right if (count // ArrowEvery) % 2 == 0 else Left


def drive(busy, fast, stop_fd, result_fd):
    """Gives the busy editors their keys until stop_fd ends, reading all they
    send; then writes the Enters given to result_fd."""
    generator = random.Random(7)
    now = time.monotonic()
    due = [now + generator.uniform(0, SteadyGap[1]) for _ in busy]
    given = [0] * len(busy)
    answered = [True] * len(busy)
    enters = 0
    while True:
        now = time.monotonic()
        for i, run in enumerate(busy):
            if (fast and answered[i]) or now >= due[i]:
                key = busy_key(given[i])
                os.write(run.master, key)
                enters += key == Enter
                given[i] += 1
                answered[i] = False
                due[i] = now + (FastTimeout if fast else generator.uniform(*SteadyGap))
        wait = 0.0 if fast and any(answered) else max(0.0, min(due) - time.monotonic())
        ready = select.select([run.master for run in busy] + [stop_fd], [], [], wait)[0]
        if stop_fd in ready:
            os.write(result_fd, b"%d" % enters)
            return
        for i, run in enumerate(busy):
            if run.master in ready:
                os.read(run.master, 65536)
                answered[i] = True


def start_driver(busy, fast):
    """The driver in a process of its own; the pipe that stops it and the one
    it answers on."""
    stop_read, stop_write = os.pipe()
    result_read, result_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        # The driver never returns into the benchmark's own code.
        try:
            os.close(stop_write)
            os.close(result_read)
            drive(busy, fast, stop_read, result_write)
            os._exit(0)
        except BaseException:
            traceback.print_exc()
            os._exit(1)
    os.close(stop_read)
    os.close(result_write)
    return pid, stop_write, result_read


def stop_driver(driver):
    pid, stop_write, result_read = driver
    os.close(stop_write)
    enters = int(os.read(result_read, 64) or b"0")
    os.close(result_read)
    os.waitpid(pid, 0)
    return enters


def enter_times(editor, what):
    """Enter's answer in the editor, key to last byte in ms, for Toggles
    after WarmUp; each answer must show the cell toggled from the last."""
    times, marked = [], None
    for n in range(WarmUp + Toggles):
        shown, ms = answers(Enter, editor, [editor], FirstWait)[editor]
        if ms is None:
            sys.exit("team: %s did not answer Enter" % what)
        if marked is not None and (MarkGlyph in shown) == marked:
            sys.exit("team: %s's answer to Enter did not toggle the cell (%r)" % (what, shown))
        marked = MarkGlyph in shown
        if n >= WarmUp:
            times.append(ms)
    return times


def busy_enter_times(work, editor, busy, fast):
    """enter_times of editor while the driver keeps busy going; with the
    changes a second the busy editors made meanwhile. Every Enter the driver
    gave must be in the journal once the busy editors are done."""
    timed = WarmUp + Toggles
    lines = journal_lines(work)
    driver = start_driver(busy, fast)
    quiet_all([editor], 0.5)  # the driver under way
    counted, begun = journal_lines(work), time.monotonic()
    times = enter_times(editor, "the editor beside three busy ones")
    seconds, added = time.monotonic() - begun, journal_lines(work) - counted
    given = stop_driver(driver)
    settled = journal_lines(work)
    while True:  # until the keys still queued are done
        quiet_all(busy + [editor], 0.3)
        if journal_lines(work) == settled:
            break
        settled = journal_lines(work)
    if settled - lines != given + timed:
        sys.exit("team: the busy editors entered %d changes for %d Enters" % (settled - lines - timed, given))
    return times, (added - timed) / seconds


def ninetieth(times):
    return statistics.quantiles(times, n=10)[-1]


works, runs = [], []
try:
    # A mark reaching another editor on the same page.
    work = database()
    first = start(work, b"2", b"Record")
    second = start(work, b"2", b"Record")
    first_ms, second_ms = [], []
    for n in range(WarmUp + Toggles):
        got = answers(Enter, first, [first, second], FirstWait)
        (mine, mine_ms), (seen, seen_ms) = got[first], got[second]
        if mine_ms is None:
            sys.exit("team: editor A did not answer Enter")
        if seen_ms is None:
            sys.exit("team: editor B did not show A's mark within %.0f s" % FirstWait)
        if (MarkGlyph in mine) != (MarkGlyph in seen):
            sys.exit("team: B's frame does not show the cell as A's does (%r against %r)" % (seen, mine))
        if n >= WarmUp:
            first_ms.append(mine_ms)
            second_ms.append(seen_ms)
    mine, seen = statistics.median(first_ms), statistics.median(second_ms)
    ratio = seen / mine
    ok = ratio <= FollowBudget
    print("team: Enter in editor A (a mark set or taken off on page 1) to the last byte of editor B's frame of"
          " that page in another window %.3f ms (90th percentile %.3f ms), to the last byte of A's own answer"
          " %.3f ms (90th percentile %.3f ms): ratio %.2f (%s the budget of %.1f), medians of %d"
          % (seen, ninetieth(second_ms), mine, ninetieth(first_ms), ratio, verdict(ok), FollowBudget, Toggles))
    record("key to last byte: Enter (a mark) in one editor to another editor on the same page against its own",
           "%.3f ms against %.3f ms, ratio %.2f" % (seen, mine, ratio), "ratio at most %.1f" % FollowBudget, ok)

    # Three windows at rest.
    viewer = start(work, b"3", b"Exit Viewer")
    quiet_all(runs, 0.5)
    idle = syscalls_while_idle([first, second, viewer], IdleSeconds)
    names = ("editor A", "editor B", "the viewer")
    beside = ("editor B and the viewer", "editor A and the viewer", "the two editors")
    for name, others, (calls, seen_calls, sent) in zip(names, beside, idle):
        print("team: %s, with two editors and a viewer open on one database, waiting %.0f s: %d system calls%s,"
              " %d bytes to its terminal" % (name, IdleSeconds, calls,
                                             (" (" + "; ".join(seen_calls) + ")") if seen_calls else "", sent))
        record("system calls in 5 s of %s beside %s" % (name, others), "%d" % calls, "none", calls == 0)
    stop([first, second, viewer])

    # Enter in a lone editor, then in one of four with three kept busy.
    lone = start(database(), b"2", b"Record")
    lone_ms = enter_times(lone, "the lone editor")
    stop([lone])
    work = database()
    timed = start(work, b"2", b"Record")
    busy = [start(work, b"2", b"Record", page) for page in (2, 3, 4)]
    steady_ms, steady_rate = busy_enter_times(work, timed, busy, False)
    fast_ms, fast_rate = busy_enter_times(work, timed, busy, True)

    alone = statistics.median(lone_ms)
    steady = statistics.median(steady_ms)
    ratio = steady / alone
    ok = ratio <= BusyBudget
    print("team: Enter (a mark) in one of four editors on one database, each on its own page, while the other"
          " three are given a key every %.0f to %.0f ms each (%.1f changes a second among them) %.3f ms"
          " (90th percentile %.3f ms), against a lone editor's %.3f ms (90th percentile %.3f ms): ratio %.2f"
          " (%s the budget of %.1f), medians of %d"
          % (1000 * SteadyGap[0], 1000 * SteadyGap[1], steady_rate, steady, ninetieth(steady_ms), alone,
             ninetieth(lone_ms), ratio, verdict(ok), BusyBudget, Toggles))
    record("key to last byte: Enter (a mark) in one of four editors, three of them busy, against a lone editor",
           "%.3f ms against %.3f ms, ratio %.2f" % (steady, alone, ratio), "ratio at most %.1f" % BusyBudget, ok)
    fast = statistics.median(fast_ms)
    print("team: the same Enter while the three are given their next key as soon as they answer the last"
          " (%.1f changes a second among them, each under the one change lock) %.3f ms (90th percentile"
          " %.3f ms), against the lone editor's %.3f ms: ratio %.2f (no budget), medians of %d"
          % (fast_rate, fast, ninetieth(fast_ms), alone, fast / alone, Toggles))
finally:
    for run in runs:
        run.stop()
    for work in works:
        shutil.rmtree(work, ignore_errors=True)
PY
