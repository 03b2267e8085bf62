#!/usr/bin/env bash
# The page editor on the largest database (17 rows, 100 columns one screen
# column wide, row titles 4 wide, 10,000 pages): terminal bytes per key,
# the latency of an arrow key, Insert and Delete on page 1 against moving the
# same bytes once, F2 and Delete of the last page on 100,000 pages against
# Enter, and the CPU share while the editor waits for a key.
#
# Bytes and times come from vrt in a pseudo-terminal of 80 x 25 with
# TERM=xterm-256color. Each key is written on its own once the answer to the
# one before has ended; an answer ends after 30 ms without output, longer than
# the 16 ms by which the terminal driver holds back a frame, so that a
# held-back frame is counted with its key.
#
# The cells a key changes are counted on the screen of a second vrt, in tmux,
# given the same keys: the pane is captured with its colours before and after
# the key, and a cell counts as changed when its character, its background,
# or the foreground of a non-blank character differs. The bytes of the changed
# cells are the UTF-8 bytes of their new characters (a mark is 3).
#
# Insert and Delete are timed from the key (Enter of the answer, for Delete)
# to the first byte of the answer, which the editor sends once the new page
# file is on disk and in its place. The yardstick moves the page file's bytes
# once: a copy of it into a new file, then fsync, as cp and sync -f do
# (bench/insert_delete.cpp weighs storage's Insert and Delete, at page 1 and
# at the last page, against the same yardstick).
#
# F2 on 100,000 pages (175 MB), which puts the blank page at the file's end
# in place, is timed from the key to the last byte of its answer against
# Enter on the same database in the same editor, key to last byte as well,
# medians of F2Rounds rounds: Right and Left (untimed, so that no note of the
# round before is cleared by Enter), Enter twice (a mark set and taken off),
# F2, then Delete of the page F2 added (answered y, timed from that Enter to
# the last byte, which cuts the file where the page began), so that the
# page file ends as it began. Budget: F2 at most twice an Enter; the Delete
# of the last page is printed beside it, with no budget.
#
# Idle CPU is utime + stime from /proc/PID/stat over 5 s (clock ticks, so it
# reads in steps of 0.2 %), and the scheduler's finer count from
# /proc/PID/schedstat beside it.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/editor.sh BUILD_DIR   (BUILD_DIR holds the vrt binary)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
if [ ! -x "$binary" ]; then
    echo "editor: no vrt binary in $build" >&2
    exit 1
fi
exec python3 - "$binary" "$(dirname "$0")" <<'PY'
import hashlib, os, random, re, shutil, statistics, subprocess, sys, tempfile, time
binary = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import bench_pty
Rows, Columns, TitleWidth, Pages = 17, 100, 4, 10000
NameWidth, DepartmentWidth = 25, 30
RecordLength = Rows * Columns + NameWidth + DepartmentWidth
PerScreen = 80 - TitleWidth  # columns one screen column wide
PageDowns = 5
LatencyCycles = 50
EnterPresses = 20
InsertDeletePairs = 5
F2Pages = 100000
F2Rounds = 15

# The keys as xterm sends them in keypad mode, and as tmux names them.
PtyKeys = {"Right": b"\x1bOC", "Left": b"\x1bOD", "Up": b"\x1bOA", "Down": b"\x1bOB",
           "NPage": b"\x1b[6~", "PPage": b"\x1b[5~", "IC": b"\x1b[2~", "DC": b"\x1b[3~", "Enter": b"\r",
           "F2": b"\x1bOQ"}

def make_database(directory, pages=Pages):
    with open(os.path.join(directory, "vRT.dbs"), "wb") as f:
        f.write(b"BIG.VRT\r\n")
    lines = ["BIG.@#@", " %d " % Rows, " %d " % TitleWidth, " %d " % Columns, " 1 "]
    lines += [chr(ord("A") + i) for i in range(Rows)] + [str(j) for j in range(1, Columns + 1)]
    with open(os.path.join(directory, "BIG.VRT"), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())
    # About half the cells of each page marked, at random but the same each run.
    generator = random.Random(4711)
    marks = bytes(2 if b & 1 else 32 for b in range(256))
    with open(os.path.join(directory, "BIG.@#@"), "wb") as f:
        for n in range(1, pages + 1):
            f.write(generator.randbytes(Rows * Columns).translate(marks))
            f.write(("Person %05d" % n).ljust(NameWidth).encode())
            f.write(("Department %d" % (n % 7)).ljust(DepartmentWidth).encode())

def digest(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()

def copy_database(source, target):
    os.makedirs(target)
    for name in os.listdir(source):
        shutil.copy(os.path.join(source, name), target)

# ---- vrt in a pseudo-terminal ---------------------------------------------------

class PtyRun(bench_pty.PtyRun):
    def __init__(self, directory):
        super().__init__([binary], directory)

    def settle(self):
        self.answer(b"", 0.3)

    def press(self, name):
        return self.answer(PtyKeys[name])

    def cpu(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
        return ticks, self.cpu_ns()

# ---- the same keys in tmux, for the cells that change ----------------------------

Sgr = re.compile(r"\x1b\[([0-9;:]*)m")

def visible_cells(capture):
    """The screen as 25 rows of 80 (character, foreground, background, reverse)."""
    rows = []
    for line in capture.split("\n")[:25]:
        cells, fg, bg, reverse, at = [], -1, -1, False, 0
        while at < len(line):
            match = Sgr.match(line, at)
            if match:
                values = [int(v) if v else 0 for v in re.split("[;:]", match.group(1))]
                i = 0
                while i < len(values):
                    v = values[i]
                    if v == 0:
                        fg, bg, reverse = -1, -1, False
                    elif v == 7:
                        reverse = True
                    elif v == 27:
                        reverse = False
                    elif 30 <= v <= 37 or 90 <= v <= 97:
                        fg = v - 30 if v < 90 else v - 82
                    elif 40 <= v <= 47 or 100 <= v <= 107:
                        bg = v - 40 if v < 100 else v - 92
                    elif v == 39:
                        fg = -1
                    elif v == 49:
                        bg = -1
                    elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
                        if v == 38:
                            fg = values[i + 2]
                        else:
                            bg = values[i + 2]
                        i += 2
                    i += 1
                at = match.end()
                continue
            character = line[at]
            at += 1
            cells.append((character, fg if character != " " else None, bg, reverse))
        cells += [(" ", None, -1, False)] * (80 - len(cells))
        rows.append(cells[:80])
    rows += [[(" ", None, -1, False)] * 80] * (25 - len(rows))
    return rows

def changed_cells(before, after):
    count, size = 0, 0
    for row_before, row_after in zip(before, after):
        for a, b in zip(row_before, row_after):
            if a != b:
                count += 1
                size += len(b[0].encode())
    return count, size

class TmuxRun:
    def __init__(self, directory, scratch):
        self.socket = "vrt-editor-bench-%d" % os.getpid()
        self.config = os.path.join(scratch, "tmux.conf")
        with open(self.config, "w") as f:
            f.write("set -g escape-time 0\nset -g status off\nset -g default-terminal tmux-256color\n")
        self.tmux("new-session", "-d", "-s", "bench", "-x", "80", "-y", "25", "-c", directory,
                  "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8", binary)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", self.config] + list(arguments),
                              capture_output=True, text=True, check=True).stdout

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "bench")

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-N", "-t", "bench")

    def wait_for(self, text, timeout=10.0):
        end = time.monotonic() + timeout
        while text not in self.text():
            if time.monotonic() > end:
                return False
            time.sleep(0.02)
        return True

    # Two captures 40 ms apart that agree.
    def settled(self):
        screen = self.capture()
        while True:
            time.sleep(0.04)
            again = self.capture()
            if again == screen:
                return screen
            screen = again

    # The cells one key changes, once its answer is on the screen.
    def press(self, name):
        before = self.settled()
        self.tmux("send-keys", "-t", "bench", name)
        end = time.monotonic() + 5
        while self.capture() == before and time.monotonic() < end:
            time.sleep(0.01)
        return changed_cells(visible_cells(before), visible_cells(self.settled()))

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

# The keys of both runs up to the timings: Page Down through the first pages,
# Right along the first column screen to its last column, Right onto the next
# column screen, and Enter there.
Script = ["NPage"] * PageDowns + ["Right"] * (PerScreen - 1) + ["Right", "Enter"]

def yardstick(source, target):
    start = time.perf_counter()
    with open(source, "rb") as f:
        data = f.read()
    fd = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        os.write(fd, data)
        os.fsync(fd)
    finally:
        os.close(fd)
    elapsed = time.perf_counter() - start
    os.unlink(target)
    return elapsed

if shutil.which("tmux") is None:
    sys.exit("editor: tmux is needed to count the cells that change")
work = tempfile.mkdtemp(prefix="vrt-editor-bench-")
run = screen = None
try:
    master = os.path.join(work, "master")
    os.makedirs(master)
    make_database(master)

    # The cells each key of the script changes.
    copy_database(master, os.path.join(work, "tmux"))
    screen = TmuxRun(os.path.join(work, "tmux"), work)
    if not screen.wait_for("Press a number"):
        sys.exit("editor: the menu did not appear in tmux")
    for _ in range(20):
        screen.tmux("send-keys", "-t", "bench", "2")
        if screen.wait_for("Record 1 of %d" % Pages, 0.5):
            break
    else:
        sys.exit("editor: the editor did not open in tmux")
    cells = [screen.press(key) for key in Script]
    screen.stop()
    screen = None

    # The bytes of the same keys, and the timings.
    copy_database(master, os.path.join(work, "pty"))
    run = PtyRun(os.path.join(work, "pty"))
    if not run.read_until(b"Press a number"):
        sys.exit("editor: the menu did not appear")
    # The menu never stops drawing, and drops keys during its prompt sweep:
    # 2 is typed again until the editor is there.
    for _ in range(20):
        os.write(run.master, b"2")
        if run.read_until(b"Record", 0.5):
            break
    else:
        sys.exit("editor: the editor did not open")
    run.settle()
    answers = [run.press(key) for key in Script]

    page_down = list(zip(answers[:PageDowns], cells[:PageDowns]))
    arrows = answers[PageDowns:PageDowns + PerScreen - 1]
    arrow_cells = [c for c, _ in cells[PageDowns:PageDowns + PerScreen - 1]]
    next_screen = (answers[-2], cells[-2])
    enter_cells = cells[-1][0]
    enters = [answers[-1]] + [run.press("Enter") for _ in range(EnterPresses - 1)]
    # Round and round on the second column screen.
    for _ in range(LatencyCycles):
        arrows += [run.press(key) for key in ("Right", "Down", "Left", "Up")]

    run.settle()
    time.sleep(0.5)
    ticks_before, ns_before = run.cpu()
    started = time.monotonic()
    time.sleep(5.0)
    ticks_after, ns_after = run.cpu()
    elapsed = time.monotonic() - started
    idle_stat = 100.0 * (ticks_after - ticks_before) / os.sysconf("SC_CLK_TCK") / elapsed
    idle_sched = 100.0 * (ns_after - ns_before) / 1e9 / elapsed

    # Insert and Delete on page 1, each change alternating with the yardstick.
    for _ in range(PageDowns):
        run.press("PPage")
    yard_source = os.path.join(master, "BIG.@#@")
    yard_file = os.path.join(work, "yardstick.@#@")
    moving = Pages * RecordLength
    inserts, deletes, yard_inserts, yard_deletes = [], [], [], []
    for _ in range(InsertDeletePairs):
        inserts.append(run.answer(PtyKeys["IC"], first_wait=60)[1])
        yard_inserts.append(yardstick(yard_source, yard_file))
        run.press("DC")
        run.answer(b"y")
        deletes.append(run.answer(PtyKeys["Enter"], first_wait=60)[1])
        yard_deletes.append(yardstick(yard_source, yard_file))
    if None in inserts or None in deletes:
        sys.exit("editor: Insert or Delete gave no answer on the terminal")
    # Each Delete took back its Insert, shortening the file again, and the
    # Enters came in pairs, so the pages are as generated.
    with open(os.path.join(master, "BIG.@#@"), "rb") as f:
        generated = f.read()
    with open(os.path.join(work, "pty", "BIG.@#@"), "rb") as f:
        edited = f.read()
    if edited != generated:
        sys.exit("editor: the page file is not as the keys should have left it; no figures")
    run.stop()
    run = None

    # F2 and Delete of the last page on 100,000 pages, against Enter.
    large = os.path.join(work, "large")
    os.makedirs(large)
    make_database(large, F2Pages)
    large_pages = os.path.join(large, "BIG.@#@")
    generated_digest = digest(large_pages)
    run = PtyRun(large)
    if not run.read_until(b"Press a number"):
        sys.exit("editor: the menu did not appear on %d pages" % F2Pages)
    for _ in range(20):
        os.write(run.master, b"2")
        if run.read_until(b"Record", 0.5):
            break
    else:
        sys.exit("editor: the editor did not open on %d pages" % F2Pages)
    run.settle()
    large_enters, appends, cuts = [], [], []
    for _ in range(F2Rounds):
        run.press("Right")
        run.press("Left")
        large_enters += [run.press("Enter")[2], run.press("Enter")[2]]
        appends.append(run.press("F2")[2])
        run.press("DC")
        run.answer(b"y")
        cuts.append(run.press("Enter")[2])
    if None in large_enters or None in appends or None in cuts:
        sys.exit("editor: Enter, F2 or Delete gave no answer on %d pages" % F2Pages)
    if digest(large_pages) != generated_digest:
        sys.exit("editor: the %d-page file is not as the keys should have left it; no figures" % F2Pages)

    # ---- the figures ---------------------------------------------------------
    def verdict(ok):
        return "within" if ok else "over"

    def record(figure, value, budget, ok):
        if os.environ.get("VRT_BENCH_FIGURES"):
            with open(os.environ["VRT_BENCH_FIGURES"], "a") as f:
                f.write("editor\t%s\t%s\t%s\t%s\n" % (figure, value, budget, verdict(ok)))

    arrow_bytes = [b for b, _, _ in arrows]
    print("editor bytes, arrow on one column screen: median %d, max %d over %d keys; %s cells change (%s the budget of 100)"
          % (statistics.median(arrow_bytes), max(arrow_bytes), len(arrow_bytes),
             "/".join(str(c) for c in sorted(set(arrow_cells))), verdict(max(arrow_bytes) <= 100)))
    record("bytes for an arrow key", "%d at most, %d median" % (max(arrow_bytes), statistics.median(arrow_bytes)),
           "at most 100", max(arrow_bytes) <= 100)
    enter_bytes = [b for b, _, _ in enters]
    print("editor bytes, Enter on a cell: median %d, max %d over %d keys; %d cell changes (%s the budget of 40)"
          % (statistics.median(enter_bytes), max(enter_bytes), len(enter_bytes), enter_cells, verdict(max(enter_bytes) <= 40)))
    record("bytes for Enter", "%d at most, %d median" % (max(enter_bytes), statistics.median(enter_bytes)),
           "at most 40", max(enter_bytes) <= 40)
    for n, ((sent, _, _), (count, size)) in enumerate(page_down, start=1):
        print("editor bytes, Page Down to page %d: %d bytes; %d cells change, holding %d bytes (%s the budget of %d)"
              % (n + 1, sent, count, size, verdict(sent <= 2 * size), 2 * size))
        record("bytes for Page Down to page %d" % (n + 1), "%d" % sent,
               "at most %d (twice the %d glyph bytes that change)" % (2 * size, size), sent <= 2 * size)
    (sent, _, _), (count, size) = next_screen
    print("editor bytes, Right onto the next column screen: %d bytes; %d cells change, holding %d bytes (%s the budget of %d)"
          % (sent, count, size, verdict(sent <= 2 * size), 2 * size))
    record("bytes for Right onto the next column screen", "%d" % sent,
           "at most %d (twice the %d glyph bytes that change)" % (2 * size, size), sent <= 2 * size)

    latencies = sorted(last * 1000 for _, _, last in arrows)
    arrow_median = statistics.median(latencies)
    print("editor latency, arrow key to the last byte of its answer: median %.3f ms, 90th percentile %.3f ms over %d keys (%s the budget of 0.5 ms)"
          % (arrow_median, latencies[int(len(latencies) * 0.9)], len(latencies), verdict(arrow_median < 0.5)))
    record("latency of an arrow key", "%.3f ms median, %.3f ms 90th percentile" % (arrow_median, latencies[int(len(latencies) * 0.9)]),
           "median under 0.5 ms", arrow_median < 0.5)

    for name, editor, yard in (("Insert", inserts, yard_inserts), ("Delete", deletes, yard_deletes)):
        e, y = statistics.median(editor) * 1000, statistics.median(yard) * 1000
        print("editor %s on page 1 of %d: %.1f ms, a synced copy of the %.2f MB %.1f ms, ratio %.2f (%s the budget of 2), median of %d"
              % (name, Pages, e, moving / 1e6, y, e / y, verdict(e <= 2 * y), InsertDeletePairs))
        record("%s on page 1 of %d against copying the pages once" % (name, Pages), "%.1f ms against %.1f ms, ratio %.2f" % (e, y, e / y),
               "ratio at most 2", e <= 2 * y)

    large_enter = statistics.median(large_enters) * 1000
    append = statistics.median(appends) * 1000
    print("editor F2 on %d pages, key to last byte: %.2f ms, Enter there %.2f ms, ratio %.2f (%s the budget of 2), median of %d"
          % (F2Pages, append, large_enter, append / large_enter, verdict(append <= 2 * large_enter), F2Rounds))
    record("F2 on %d pages against Enter" % F2Pages,
           "%.2f ms against %.2f ms, ratio %.2f" % (append, large_enter, append / large_enter), "ratio at most 2",
           append <= 2 * large_enter)
    cut = statistics.median(cuts) * 1000
    print("editor Delete of the last of %d pages, key to last byte: %.2f ms, ratio %.2f to Enter there (no budget), median of %d"
          % (F2Pages, cut, cut / large_enter, F2Rounds))

    print("editor idle: cpu %.2f %% of one core by /proc/PID/stat (%.3f %% by schedstat) over %.1f s (%s the budget of 0.5 %%)"
          % (idle_stat, idle_sched, elapsed, verdict(idle_stat <= 0.5)))
    record("CPU while waiting", "%.2f %% of one core (%.3f %% by schedstat)" % (idle_stat, idle_sched), "at most 0.5 %", idle_stat <= 0.5)
finally:
    if screen is not None:
        screen.stop()
    if run is not None:
        run.stop()
    shutil.rmtree(work, ignore_errors=True)
PY
