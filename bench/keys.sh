#!/usr/bin/env bash
# The answer to a key, and the cost of waiting for one.
#
# answers: the time from writing a key to the last byte of its answer, for
#   the keys that change much of the screen: in the page editor Page Down,
#   Page Up, Right onto the next column screen and Left back; in the table
#   viewer Page Down, Page Up, Right and Left (one column screen each);
#   opening the editor and the viewer from the main menu and the menu from
#   each of them; Insert and Delete on page 1. The yardstick is the minimal
#   curses program (minimal_frame repaint), which draws every cell of the
#   screen anew on each key, measured in the same run: its keys and vrt's
#   are written in turn. Budget: every median at most 1.5 times the
#   yardstick's. Insert and Delete first write the page file anew and sync
#   it; for them the time counted is from the first byte of the answer,
#   which comes once the file is in place, to the last (the key to the first
#   byte is given beside it; bench/insert_delete.cpp weighs the file work).
#   An answer ends after 30 ms without output, longer than any frame may be
#   held back, so that a frame sent late is counted with its key; the
#   menu's answer ends after 8 ms without output, since its decoration goes
#   on sending a batch every 30 ms (a frame itself is written without a
#   pause). The menu is opened by Esc, which acts only once 25 ms have
#   passed without the rest of a key's sequence (Esc is also the first byte
#   of the keys' sequences): that wait is taken off its time and named, as
#   long as this machine makes a wait of 25 ms (the least of 40 waits in
#   the same run: a timer's end wakes the program as a key does, so that
#   the time counted holds one wake-up, as the minimal program's does); the
#   time after the 25 ms alone is given beside it.
# idle: the system calls vrt makes in 5 s while the editor, and then the
#   viewer, wait for a key, counted by strace attached to it (budget: none),
#   and its CPU share from the scheduler's count over the same 5 s against
#   the minimal program's (budget: at most 0.05 % of one core more).
#
# All in a pseudo-terminal of 80 x 25 with TERM=xterm-256color, on a
# database of 17 rows by 100 columns of width 4 and 10,000 pages.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/keys.sh BUILD_DIR   (BUILD_DIR holds vrt and bench/minimal_frame)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
minimal=$(cd "$build" && pwd)/bench/minimal_frame
for program in "$binary" "$minimal"; do
    if [ ! -x "$program" ]; then
        echo "keys: no $program" >&2
        exit 1
    fi
done
if ! command -v strace >/dev/null; then
    echo "keys: strace is needed to count the system calls (tools/ensure-deps.sh bench installs it)" >&2
    exit 1
fi
exec python3 - "$binary" "$minimal" "$(dirname "$0")" <<'PY'
import os, select, shutil, signal, statistics, subprocess, sys, tempfile, time

binary, minimal = sys.argv[1:3]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from bench_database import write_database, Columns, TitleWidth, Width
from bench_pty import PtyRun, Silence

figures_path = os.environ.get("VRT_BENCH_FIGURES")
MenuSilence = 0.008
EscapeDelayMs = 25.0  # the terminal driver's wait after an Esc on its own
Presses = 15
RatioBudget = 1.5
IdleSeconds = 5.0
IdleCpuBudget = 0.05  # percentage points of one core above the minimal program
PerScreen = (80 - TitleWidth) // Width

Keys = {"Right": b"\x1bOC", "Left": b"\x1bOD", "NPage": b"\x1b[6~", "PPage": b"\x1b[5~",
        "IC": b"\x1b[2~", "DC": b"\x1b[3~", "Enter": b"\r", "Esc": b"\x1b"}


class KeyRun(PtyRun):
    """A run that ends the benchmark where the screen it waits for or a key's
    answer does not come; answers are timed in ms."""

    def read_until(self, text, timeout=10.0):
        if not super().read_until(text, timeout):
            sys.exit("keys: %r did not come" % text)

    def answer(self, key, silence=Silence):
        _, first, last = super().answer(key, silence)
        if first is None:
            sys.exit("keys: no answer to %r" % key)
        return 1000 * first, 1000 * last


def syscalls_while_idle(run):
    """The system calls strace sees in IdleSeconds, and the CPU share meanwhile."""
    trace = os.path.join(tempfile.gettempdir(), "vrt-keys-strace-%d.txt" % os.getpid())
    tracer = subprocess.Popen(["strace", "-qq", "-f", "-o", trace, "-p", str(run.pid)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # strace attached
    before = run.cpu_ns()
    started = time.monotonic()
    run.quiet(IdleSeconds)
    cpu = 100.0 * (run.cpu_ns() - before) / 1e9 / (time.monotonic() - started)
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    with open(trace) as f:
        lines = f.read().splitlines()
    os.unlink(trace)
    # The call the process was in when strace came or went is not one it made.
    calls = [line for line in lines if "<unfinished ...>" not in line and "resum" not in line
             and "<detached ...>" not in line and not line.startswith("+++") and not line.startswith("---")]
    return len(calls), cpu, calls[:3]


def timer_overshoot_ms(samples=40):
    """How much longer than asked this machine takes to end a wait of EscapeDelayMs with nothing
    to read: the least of several, so that no more than the machine's own delay is taken off."""
    read_end, write_end = os.pipe()
    over = []
    for _ in range(samples):
        start = time.perf_counter()
        select.select([read_end], [], [], EscapeDelayMs / 1000)
        over.append(1000 * (time.perf_counter() - start) - EscapeDelayMs)
    os.close(read_end)
    os.close(write_end)
    return max(0.0, min(over))


def idle_cpu(run):
    before = run.cpu_ns()
    started = time.monotonic()
    run.quiet(IdleSeconds)
    return 100.0 * (run.cpu_ns() - before) / 1e9 / (time.monotonic() - started)


def verdict(ok):
    return "within" if ok else "over"


def record(figure, value, budget, ok):
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("keys\t%s\t%s\t%s\t%s\n" % (figure, value, budget, verdict(ok)))


work = tempfile.mkdtemp(prefix="vrt-keys-bench-")
runs = []
try:
    write_database(work, 10000)
    yard = KeyRun([minimal, "repaint"], work)
    runs.append(yard)
    yard.read_until(b"Press a number")
    yard.quiet(0.2)
    vrt = KeyRun([binary], work)
    runs.append(vrt)
    vrt.read_until(b"Press a number")
    vrt.quiet(0.3)

    yardstick = []
    letters = iter("abcdefghijklmnoprstuvwxyz" * 100)

    # Each of vrt's keys is written just after one of the yardstick's.
    samples = {}
    def measure(name, key, silence=Silence):
        yardstick.append(yard.answer(next(letters).encode())[1])
        first, last = vrt.answer(key, silence)
        samples.setdefault(name, []).append((first, last))

    # Opening the editor and the menu again, then the editor's keys.
    for _ in range(Presses):
        measure("opening the editor from the menu", b"2")
        measure("opening the menu from the editor", Keys["Esc"], silence=MenuSilence)
        vrt.quiet(0.05)
    vrt.answer(b"2")
    for _ in range(Presses):
        measure("editor Page Down", Keys["NPage"])
    for _ in range(Presses):
        measure("editor Page Up", Keys["PPage"])
    for _ in range(PerScreen - 1):
        vrt.answer(Keys["Right"])
    for _ in range(Presses):
        measure("editor Right onto the next column screen", Keys["Right"])
        measure("editor Left onto the column screen before", Keys["Left"])
    for _ in range(Presses):
        measure("editor Insert on page 1", Keys["IC"])
    for _ in range(Presses):
        vrt.answer(Keys["DC"])  # the question, and its answer
        vrt.answer(b"y")
        measure("editor Delete on page 1", Keys["Enter"])
    editor_calls, editor_cpu, editor_seen = syscalls_while_idle(vrt)
    vrt.answer(Keys["Esc"])
    vrt.quiet(0.3)
    for _ in range(Presses):
        measure("opening the viewer from the menu", b"3")
        measure("opening the menu from the viewer", Keys["Esc"], silence=MenuSilence)
        vrt.quiet(0.05)
    vrt.answer(b"3")
    for _ in range(Presses):
        measure("viewer Page Down", Keys["NPage"])
    for _ in range(Presses):
        measure("viewer Page Up", Keys["PPage"])
    for _ in range(Presses):
        measure("viewer Right", Keys["Right"])
        measure("viewer Left", Keys["Left"])
    viewer_calls, viewer_cpu, viewer_seen = syscalls_while_idle(vrt)
    minimal_cpu = idle_cpu(yard)

    overshoot_ms = timer_overshoot_ms()
    yard_ms = statistics.median(yardstick)
    print("keys: the minimal program repaints the whole screen on a key in %.3f ms (median of %d)"
          % (yard_ms, len(yardstick)))
    for name, pairs in samples.items():
        lasts = [last for _, last in pairs]
        firsts = [first for first, _ in pairs]
        if name.startswith("opening the menu"):
            waited = EscapeDelayMs + overshoot_ms
            ms = statistics.median(lasts) - waited
            value = ("%.3f ms after the %.0f ms wait that tells Esc alone, as this machine keeps it (%.3f ms;"
                     " %.3f ms after the %.0f ms alone)" % (ms, EscapeDelayMs, waited,
                                                           statistics.median(lasts) - EscapeDelayMs, EscapeDelayMs))
        elif name.startswith("editor Insert") or name.startswith("editor Delete"):
            spans = [last - first for first, last in pairs]
            ms = statistics.median(spans)
            value = "%.3f ms from the first byte, once the file is in place (the key to it %.2f ms)" % (
                ms, statistics.median(firsts))
        else:
            ms = statistics.median(lasts)
            value = "%.3f ms (the first byte at %.3f ms)" % (ms, statistics.median(firsts))
        ratio = ms / yard_ms
        ok = ratio <= RatioBudget
        print("keys: %s: %s, %.2f times the minimal program's %.3f ms (%s the budget of %.1f)"
              % (name, value, ratio, yard_ms, verdict(ok), RatioBudget))
        record("key to last byte: " + name, "%s, ratio %.2f" % (value, ratio),
               "ratio at most %.1f to the minimal program's %.3f ms" % (RatioBudget, yard_ms), ok)
    for where, calls, cpu, seen in (("editor", editor_calls, editor_cpu, editor_seen),
                                    ("viewer", viewer_calls, viewer_cpu, viewer_seen)):
        print("keys: the %s waiting %.0f s: %d system calls%s; CPU %.4f %% of one core against the minimal program's %.4f %%"
              % (where, IdleSeconds, calls, (" (" + "; ".join(seen) + ")") if seen else "", cpu, minimal_cpu))
        record("system calls while the %s waits 5 s" % where, "%d" % calls, "none", calls == 0)
        record("CPU while the %s waits" % where, "%.4f %% of one core against %.4f %%" % (cpu, minimal_cpu),
               "at most %.2f %% more than the minimal program" % IdleCpuBudget, cpu <= minimal_cpu + IdleCpuBudget)
finally:
    for run in runs:
        run.stop()
    shutil.rmtree(work, ignore_errors=True)
PY
