#!/usr/bin/env bash
# The table viewer's figures, on a database of 17 rows by 100 columns of
# width 4 (row titles of 4), pages with marks in about a fifth of the cells:
#
# export: the time from the F5 key to the complete VRT.TXT for 10,000 pages
#   (about 74 MB), against cp of that file plus sync of the copy on the same
#   file system (budget: at most twice); the median of three of each. The
#   file is complete when VRT.TXT is a new file, since it takes the name only
#   once written and on disk.
# memory: peak resident memory (VmHWM) after exporting 1,000 and 10,000 pages
#   (budget: the same within 256 KiB, i.e. not growing with the pages).
# terminal: bytes sent for sideways moves and Page Down, against the UTF-8
#   bytes of the cells that changed on the screen model (budget: at most
#   2.7, the figure of a well-known spreadsheet program for Page Down in the
#   same terminal). The model's changes come from bench/viewer_cells, which
#   is vrt with a count of the cells each key changed.
# idle: CPU share over 5 s while the viewer waits for a key, from the
#   scheduler's nanosecond count (budget: at most 0.5 % of one core).
#
# vrt runs in a pseudo-terminal of 80 x 25 with TERM=xterm-256color, in a
# fresh directory under the system's temporary directory.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/viewer.sh BUILD_DIR   (BUILD_DIR holds vrt and bench/viewer_cells)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
cells=$(cd "$build" && pwd)/bench/viewer_cells
for program in "$binary" "$cells"; do
    if [ ! -x "$program" ]; then
        echo "viewer: no $program" >&2
        exit 1
    fi
done
exec python3 - "$binary" "$cells" "$(dirname "$0")" <<'PY'
import fcntl, os, pty, random, select, shutil, signal, statistics, struct, subprocess, sys, tempfile, termios, time

binary, cells_binary = sys.argv[1:3]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from bench_database import Columns, Rows, TitleWidth, Width, write_database
F5, Right, Left, PageDown, Esc = b"\x1b[15~", b"\x1bOC", b"\x1bOD", b"\x1b[6~", b"\x1b"
BlockBytes = (Rows + 1) * (TitleWidth + Columns * Width + 2) + 2  # without the name line
TerminalBudget = 2.7  # bytes sent per glyph byte that changes


def make_database(pages):
    work = tempfile.mkdtemp(prefix="vrt-viewer-bench-")
    write_database(work, pages)
    return work


class Session:
    def __init__(self, argv, work):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(work)
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = os.environ["LC_ALL"] = "C.UTF-8"
            os.execv(argv[0], argv)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        data = b""
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return data
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return data
            if not chunk:
                return data
            data += chunk
            self.seen += chunk

    def read_until(self, text, seconds=10):
        end = time.monotonic() + seconds
        start = len(self.seen)
        while text not in self.seen[start:] and time.monotonic() < end:
            self.read_for(0.05)
        if text not in self.seen[start:]:
            raise RuntimeError("%r did not appear" % text)

    def send(self, data):
        os.write(self.master, data)

    def peak_kib(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1

    def cpu_seconds(self):
        with open("/proc/%d/schedstat" % self.pid) as f:
            return int(f.read().split()[0]) / 1e9

    def stop(self):
        # Esc leaves the viewer, 4 the menu; a program that does not end is killed.
        try:
            self.send(Esc)
            self.read_until(b"Press a number", 5)
            self.send(b"4")
            end = time.monotonic() + 5
            while os.waitpid(self.pid, os.WNOHANG)[0] != self.pid:
                if time.monotonic() >= end:
                    raise RuntimeError("vrt did not end")
                self.read_for(0.05)
        except (OSError, RuntimeError):
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass


def open_viewer(argv, work):
    session = Session(argv, work)
    session.read_until(b"Press a number")
    session.read_for(0.3)
    session.send(b"3")
    session.read_until(b"Record")
    session.read_for(0.5)
    return session


def file_version(path):
    try:
        status = os.stat(path)
    except FileNotFoundError:
        return None
    return (status.st_ino, status.st_mtime_ns, status.st_size)


# Seconds from F5 until VRT.TXT is the new file, and its size.
def export_seconds(session, path):
    before = file_version(path)
    started = time.monotonic()
    session.send(F5)
    while file_version(path) == before:
        session.read_for(0.001)
    elapsed = time.monotonic() - started
    session.read_for(1.5)  # the hold, and the message going
    return elapsed, os.stat(path).st_size


def copy_seconds(path, work):
    copy = os.path.join(work, "copy.txt")
    started = time.monotonic()
    subprocess.run(["cp", path, copy], check=True)
    subprocess.run(["sync", copy], check=True)
    elapsed = time.monotonic() - started
    os.unlink(copy)
    return elapsed


def measure_export(pages, repeats):
    work = make_database(pages)
    session = None
    try:
        session = open_viewer([binary], work)
        path = os.path.join(work, "VRT.TXT")
        exports, copies, size = [], [], 0
        for _ in range(repeats):
            seconds, size = export_seconds(session, path)
            exports.append(seconds)
            copies.append(copy_seconds(path, work))
        peak = session.peak_kib()
        idle = None
        if pages == 10000:
            session.read_for(1.0)
            before = session.cpu_seconds()
            started = time.monotonic()
            session.read_for(5.0)
            idle = 100.0 * (session.cpu_seconds() - before) / (time.monotonic() - started)
        return exports, copies, size, peak, idle
    finally:
        if session:
            session.stop()
        shutil.rmtree(work, ignore_errors=True)


def verdict(ok):
    return "within" if ok else "over"


def record(figure, value, budget, ok):
    if os.environ.get("VRT_BENCH_FIGURES"):
        with open(os.environ["VRT_BENCH_FIGURES"], "a") as f:
            f.write("viewer\t%s\t%s\t%s\t%s\n" % (figure, value, budget, verdict(ok)))


def runs(seconds):
    return "/".join("%.3f" % s for s in seconds)


exports, copies, size, peak_large, idle = measure_export(10000, 3)
export, copy = statistics.median(exports), statistics.median(copies)
expected = 10000 * BlockBytes
print("viewer export: 10,000 pages, %.1f MB in %.3f s from F5 (runs %s, the first without an earlier file); "
      "cp + sync of it %.3f s (runs %s); ratio %.2f (%s the budget of 2)%s"
      % (size / 1e6, export, runs(exports), copy, runs(copies), export / copy, verdict(export <= 2 * copy),
         "" if size >= expected else " -- the file is shorter than expected"))
record("export of 10,000 pages against cp + sync", "%.3f s against %.3f s, ratio %.2f%s"
       % (export, copy, export / copy, "" if size >= expected else ", the file too short"),
       "ratio at most 2", export <= 2 * copy and size >= expected)
_, _, _, peak_small, _ = measure_export(1000, 3)
print("viewer export memory: peak resident %d KiB for 1,000 pages, %d KiB for 10,000 (%s the budget of 256 KiB growth)"
      % (peak_small, peak_large, verdict(peak_large - peak_small <= 256)))
record("peak memory exporting 1,000 and 10,000 pages", "%d KiB and %d KiB" % (peak_small, peak_large),
       "at most 256 KiB more for 10,000", peak_large - peak_small <= 256)
print("viewer idle: cpu %.3f %% of one core over 5 s (%s the budget of 0.5 %%)" % (idle, verdict(idle <= 0.5)))
record("CPU while waiting", "%.3f %% of one core" % idle, "at most 0.5 %", idle <= 0.5)

# Terminal bytes per key against the changed cells of the model.
work = make_database(1000)
report = os.path.join(work, "cells.txt")
session = None
try:
    session = open_viewer([cells_binary, report], work)
    keys = [("sideways", Right), ("sideways", Right), ("sideways", Left), ("sideways", Right),
            ("sideways", Left), ("sideways", Left), ("Page Down", PageDown), ("Page Down", PageDown),
            ("Page Down", PageDown), ("Page Down", PageDown)]
    sent = []
    for _, key in keys:
        session.send(key)
        sent.append(len(session.read_for(0.4)))
finally:
    if session:
        session.stop()
try:
    with open(report) as f:
        changes = [tuple(int(v) for v in line.split()) for line in f]
    # Line n is what key n - 1 did; the menu's "3" was key 1, so key i of
    # the list above (from 0) is described by line i + 2 (from 0).
    for kind in ("sideways", "Page Down"):
        indices = [i for i, (name, _) in enumerate(keys) if name == kind]
        total_sent = sum(sent[i] for i in indices)
        total_cells = sum(changes[i + 2][0] for i in indices)
        total_glyphs = sum(changes[i + 2][1] for i in indices)
        within = total_sent <= TerminalBudget * total_glyphs
        print("viewer terminal, %s: %d bytes sent for %d changed cells of %d glyph bytes over %d keys; ratio %.2f (%s the budget of %.1f)"
              % (kind, total_sent, total_cells, total_glyphs, len(indices), total_sent / total_glyphs,
                 verdict(within), TerminalBudget))
        record("bytes for %s over %d keys" % ("sideways moves" if kind == "sideways" else kind, len(indices)),
               "%d for %d glyph bytes that change, ratio %.2f" % (total_sent, total_glyphs, total_sent / total_glyphs),
               "ratio at most %.1f" % TerminalBudget, within)
finally:
    shutil.rmtree(work, ignore_errors=True)
PY
