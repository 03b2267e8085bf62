#!/usr/bin/env bash
# vrt-data's figures, on a database of 17 rows by 100 columns (width 4, row
# titles of 4) whose pages have marks in about a fifth of the cells:
#
# export: `vrt-data export --format csv` of 10,000 pages to a file, against
#   cp of that file (budget: at most twice); neither syncs.
# import: `vrt-data import --replace` of that file, which ends with the new
#   page file on disk, against cp of the CSV file plus sync of the copy
#   (budget: at most twice).
# memory: peak resident memory of each command for 1,000 and 10,000 pages
#   (budget: the same within 256 KiB, i.e. not growing with the pages).
# Times are the median of five runs each, in a fresh directory under the
# system's temporary directory.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/data.sh BUILD_DIR   (BUILD_DIR holds vrt-data and bench/peak_memory)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt-data
peak=$(cd "$build" && pwd)/bench/peak_memory
for program in "$binary" "$peak"; do
    if [ ! -x "$program" ]; then
        echo "data: no $program" >&2
        exit 1
    fi
done
exec python3 - "$binary" "$peak" "$(dirname "$0")" <<'PY'
import os, re, shutil, statistics, subprocess, sys, tempfile, time

binary, peak = sys.argv[1:3]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from bench_database import write_database
figures_path = os.environ.get("VRT_BENCH_FIGURES")


def run(args, work, stdout=subprocess.DEVNULL):
    """Seconds and peak resident KiB of one run, through peak_memory."""
    start = time.perf_counter()
    done = subprocess.run([peak] + args, cwd=work, stdout=stdout, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    found = re.search(rb"peak memory: (\d+) KiB", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit("data: %s failed with status %d: %s" % (" ".join(args), done.returncode, done.stderr.decode()))
    return seconds, int(found.group(1))


def export(work, csv):
    with open(csv, "wb") as out:
        return run([binary, "export", "--format", "csv"], work, out)


def figure(name, value, budget, within):
    print("%-44s %s (budget: %s)" % (name, value, budget))
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("\t".join(["data", name, value, budget, "within" if within else "over"]) + "\n")


work = tempfile.mkdtemp(prefix="vrt-data-bench-")
try:
    memory = {}
    for pages in (1000, 10000):
        write_database(work, pages)
        csv = os.path.join(work, "pages.csv")
        _, exportMemory = export(work, csv)
        _, importMemory = run([binary, "import", "--replace", csv], work)
        memory[pages] = (exportMemory, importMemory)

    write_database(work, 10000)
    original = open(os.path.join(work, "V.@#@"), "rb").read()
    csv = os.path.join(work, "pages.csv")
    copy = os.path.join(work, "copy.csv")
    exportTimes, copyTimes, importTimes, syncedCopyTimes = [], [], [], []
    for _ in range(5):
        exportTimes.append(export(work, csv)[0])
        start = time.perf_counter()
        subprocess.run(["cp", csv, copy], check=True)
        copyTimes.append(time.perf_counter() - start)
        os.unlink(copy)
        importTimes.append(run([binary, "import", "--replace", csv], work)[0])
        start = time.perf_counter()
        subprocess.run(["cp", csv, copy], check=True)
        subprocess.run(["sync", copy], check=True)
        syncedCopyTimes.append(time.perf_counter() - start)
        os.unlink(copy)
    if open(os.path.join(work, "V.@#@"), "rb").read() != original:
        sys.exit("data: the imported page file differs from the one exported")

    size = os.path.getsize(csv)
    e, c = statistics.median(exportTimes), statistics.median(copyTimes)
    figure("export --format csv, 10,000 pages (%.1f MB)" % (size / 1e6),
           "%.3f s against cp %.3f s (%.2fx)" % (e, c, e / c), "at most twice", e <= 2 * c)
    i, s = statistics.median(importTimes), statistics.median(syncedCopyTimes)
    figure("import --replace, 10,000 pages",
           "%.3f s against cp + sync %.3f s (%.2fx)" % (i, s, i / s), "at most twice", i <= 2 * s)
    for index, name in ((0, "export"), (1, "import")):
        small, large = memory[1000][index], memory[10000][index]
        figure("peak memory of %s, 1,000 / 10,000 pages" % name, "%d / %d KiB" % (small, large),
               "the same within 256 KiB", abs(large - small) <= 256)
finally:
    shutil.rmtree(work)
PY
