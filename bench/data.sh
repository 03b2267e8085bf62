#!/usr/bin/env bash
# vrt-data's figures, on a database of 17 rows by 100 columns (width 4, row
# titles of 4) whose pages have marks in about a fifth of the cells:
#
# export: `vrt-data export --format csv` of 10,000 pages to a file, against
#   cp of that file (budget: at most twice); neither syncs.
# import: `vrt-data import --replace` of that file, which ends with the new
#   page file on disk, against cp of the CSV file plus sync of the copy
#   (budget: at most 3x).
# json: `vrt-data export --format json` of 10,000 and 100,000 pages to a
#   file, against cp of that file (budget: at most twice); neither syncs.
# check: `vrt-data check` of 10,000 and 100,000 pages, against cp of the
#   page file (budget: at most 1.5x).
# memory: peak resident memory of export and import for 1,000 and 10,000
#   pages, the median of three runs and of the five timed ones (budget: the
#   same within 256 KiB, i.e. not growing with the pages).
# Times are the median of five runs each (three at 100,000 pages), each run
# of a command next to one of what it is held against, in a fresh directory
# under the system's temporary directory.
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


def export(work, output, form="csv"):
    with open(output, "wb") as out:
        return run([binary, "export", "--format", form], work, out)


def copy(source, sync=False):
    """Seconds of cp of source to a file beside it (and of sync of the copy)."""
    target = os.path.join(os.path.dirname(source), "copy")
    start = time.perf_counter()
    subprocess.run(["cp", source, target], check=True)
    if sync:
        subprocess.run(["sync", target], check=True)
    seconds = time.perf_counter() - start
    os.unlink(target)
    return seconds


def against(name, times, baseline, baselineTimes, budget, most):
    """A command's median time against its baseline's, within most times it."""
    t, b = statistics.median(times), statistics.median(baselineTimes)
    figure(name, "%.3f s against %s %.3f s (%.2fx)" % (t, baseline, b, t / b), budget, t <= most * b)


def figure(name, value, budget, within):
    print("%-44s %s (budget: %s)" % (name, value, budget))
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("\t".join(["data", name, value, budget, "within" if within else "over"]) + "\n")


work = tempfile.mkdtemp(prefix="vrt-data-bench-")
try:
    # Peak memory varies by some 100 KiB from run to run: each figure is the
    # median of its runs.
    memory = {}
    csv = os.path.join(work, "pages.csv")
    write_database(work, 1000)
    peaks = [(export(work, csv)[1], run([binary, "import", "--replace", csv], work)[1]) for _ in range(3)]
    memory[1000] = [statistics.median(kind) for kind in zip(*peaks)]

    write_database(work, 10000)
    original = open(os.path.join(work, "V.@#@"), "rb").read()
    exportTimes, copyTimes, importTimes, syncedCopyTimes = [], [], [], []
    peaks = []
    for _ in range(5):
        exportTime, exportMemory = export(work, csv)
        exportTimes.append(exportTime)
        copyTimes.append(copy(csv))
        importTime, importMemory = run([binary, "import", "--replace", csv], work)
        importTimes.append(importTime)
        syncedCopyTimes.append(copy(csv, sync=True))
        peaks.append((exportMemory, importMemory))
    memory[10000] = [statistics.median(kind) for kind in zip(*peaks)]
    if open(os.path.join(work, "V.@#@"), "rb").read() != original:
        sys.exit("data: the imported page file differs from the one exported")
    size = os.path.getsize(csv)
    os.unlink(csv)
    against("export --format csv, 10,000 pages (%.1f MB)" % (size / 1e6), exportTimes, "cp", copyTimes,
            "at most twice", 2)
    against("import --replace, 10,000 pages", importTimes, "cp + sync", syncedCopyTimes, "at most 3x", 3)

    # The JSON export to a file in the directory, and the check of the page file.
    pageFile = os.path.join(work, "V.@#@")
    jsonFile = os.path.join(work, "pages.json")
    for pages, runs in ((10000, 5), (100000, 3)):
        write_database(work, pages)
        jsonTimes, jsonCopyTimes, checkTimes, pageCopyTimes = [], [], [], []
        for _ in range(runs):
            jsonTimes.append(export(work, jsonFile, "json")[0])
            jsonCopyTimes.append(copy(jsonFile))
            checkTimes.append(run([binary, "check"], work)[0])
            pageCopyTimes.append(copy(pageFile))
        size = os.path.getsize(jsonFile)
        os.unlink(jsonFile)
        against("export --format json, %s pages (%.0f MB)" % (format(pages, ","), size / 1e6), jsonTimes,
                "cp", jsonCopyTimes, "at most twice", 2)
        against("check, %s pages (%.0f MB)" % (format(pages, ","), os.path.getsize(pageFile) / 1e6), checkTimes,
                "cp", pageCopyTimes, "at most 1.5x", 1.5)
    for index, name in ((0, "export"), (1, "import")):
        small, large = memory[1000][index], memory[10000][index]
        figure("peak memory of %s, 1,000 / 10,000 pages" % name, "%d / %d KiB" % (small, large),
               "the same within 256 KiB", abs(large - small) <= 256)
finally:
    shutil.rmtree(work)
PY
