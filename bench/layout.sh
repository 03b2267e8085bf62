#!/usr/bin/env bash
# vrt-data layout's figures, on databases of 17 rows by 100 columns (row
# titles of 3 characters, columns of 5) whose pages have marks in about a
# fifth of the cells:
#
# change: `vrt-data layout` of 100,000 pages moving the last row and the last
#   column first, removing a column whose marks go (--force), adding a new
#   one and renaming a row, which ends with the new page file and parameter
#   file on disk, against cp of the page file plus sync of the copy
#   (budget: at most twice). Each run starts from the old files, brought to
#   disk beforehand so that neither run syncs what the other wrote.
# memory: its peak resident memory for 10,000 and 100,000 pages (budget: the
#   same within 256 KiB, i.e. not growing with the pages).
# Times are medians of three runs, each next to one of what it is held
# against, in a fresh directory under the system's temporary directory.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/layout.sh BUILD_DIR   (BUILD_DIR holds vrt-data and bench/peak_memory)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt-data
peak=$(cd "$build" && pwd)/bench/peak_memory
for program in "$binary" "$peak"; do
    if [ ! -x "$program" ]; then
        echo "layout: no $program" >&2
        exit 1
    fi
done
exec python3 - "$binary" "$peak" "$(dirname "$0")" <<'PY'
import os, re, shutil, statistics, subprocess, sys, tempfile, time

binary, peak = sys.argv[1:3]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from bench_database import Rows, Columns, write_database
figures_path = os.environ.get("VRT_BENCH_FIGURES")

Change = ["layout", "V", "--move-row", "R17", "--to", "1", "--move-column", "C100", "--to", "1",
          "--remove-column", "C50", "--add-column", "NEW", "--after", "C49", "--rename-row", "R1", "ONE", "--force"]


def figure(name, value, budget, within):
    print("%-44s %s (budget: %s)" % (name, value, budget))
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("\t".join(["data", name, value, budget, "within" if within else "over"]) + "\n")


def write_layout_database(work, pages):
    """bench_database's pages under titles the layout command takes: row
    titles of up to 3 characters in 6, column titles of 4 in 5."""
    write_database(work, pages)
    parameters = b"V.@#@\r\n %d \r\n 6 \r\n %d \r\n 5 \r\n" % (Rows, Columns)
    parameters += b"".join(b"R%d\r\n" % n for n in range(1, Rows + 1))
    parameters += b"".join(b"C%d\r\n" % n for n in range(1, Columns + 1))
    with open(os.path.join(work, "V.VRT"), "wb") as f:
        f.write(parameters)
    for name in ("V.VRT", "V.@#@"):
        shutil.copyfile(os.path.join(work, name), os.path.join(work, name + ".old"))


def restore(work):
    """The old database back, on disk, with no journal."""
    for name in ("V.VRT", "V.@#@"):
        shutil.copyfile(os.path.join(work, name + ".old"), os.path.join(work, name))
    journal = os.path.join(work, "V.JNL")
    if os.path.exists(journal):
        os.unlink(journal)
    os.sync()


def change(work):
    """Seconds and peak resident KiB of one layout change, through peak_memory."""
    restore(work)
    start = time.perf_counter()
    done = subprocess.run([peak, binary] + Change, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    found = re.search(rb"peak memory: (\d+) KiB", done.stderr)
    if done.returncode != 0 or not found or b"layout changed: 17 rows, 100 columns" not in done.stderr:
        sys.exit("layout: the change failed with status %d: %s" % (done.returncode, done.stderr.decode()))
    return seconds, int(found.group(1))


def synced_copy(work):
    """Seconds of cp of the page file to a file beside it and sync of the copy."""
    source = os.path.join(work, "V.@#@.old")
    target = os.path.join(work, "copy")
    os.sync()
    start = time.perf_counter()
    subprocess.run(["cp", source, target], check=True)
    subprocess.run(["sync", target], check=True)
    seconds = time.perf_counter() - start
    os.unlink(target)
    return seconds


work = tempfile.mkdtemp(prefix="vrt-layout-bench-")
try:
    memory = {}
    for pages in (10000, 100000):
        write_layout_database(work, pages)
        changeTimes, copyTimes, peaks = [], [], []
        for _ in range(3):
            seconds, kib = change(work)
            changeTimes.append(seconds)
            peaks.append(kib)
            copyTimes.append(synced_copy(work))
        memory[pages] = statistics.median(peaks)
        size = os.path.getsize(os.path.join(work, "V.@#@.old"))
        if pages == 100000:
            t, b = statistics.median(changeTimes), statistics.median(copyTimes)
            figure("layout change, 100,000 pages (%.0f MB)" % (size / 1e6),
                   "%.3f s against cp + sync %.3f s (%.2fx)" % (t, b, t / b), "at most twice", t <= 2 * b)
    small, large = memory[10000], memory[100000]
    figure("peak memory of layout, 10,000 / 100,000 pages", "%d / %d KiB" % (small, large), "the same within 256 KiB",
           abs(large - small) <= 256)
finally:
    shutil.rmtree(work)
PY
