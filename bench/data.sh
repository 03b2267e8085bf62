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
# history: `vrt-data history` of a journal of 1,000,000 marks (one a second,
#   as bench/make_journal writes them) of 100,000 pages, to a file, against
#   cat of the journal to /dev/null plus `vrt-data export` of the pages to a
#   file (budget: at most twice); and its peak memory for 100,000 and
#   1,000,000 entries (budget: the same within 256 KiB).
# as-of: `vrt-data export --as-of` the time of entry 900,000 of that
#   journal, which takes back the last 100,000, against the same (budget: at
#   most twice); its output is checked against the pages as they were then.
# Times are the median of five runs each (three at 100,000 pages), each run
# of a command next to one of what it is held against, in a fresh directory
# under the system's temporary directory.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/data.sh BUILD_DIR   (BUILD_DIR holds vrt-data, bench/peak_memory and bench/make_journal)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt-data
peak=$(cd "$build" && pwd)/bench/peak_memory
journal=$(cd "$build" && pwd)/bench/make_journal
for program in "$binary" "$peak" "$journal"; do
    if [ ! -x "$program" ]; then
        echo "data: no $program" >&2
        exit 1
    fi
done
exec python3 - "$binary" "$peak" "$journal" "$(dirname "$0")" <<'PY'
import os, re, shutil, statistics, subprocess, sys, tempfile, time

binary, peak, make_journal = sys.argv[1:4]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[4])
from bench_database import Rows, Columns, write_database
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

    # The history and the pages as of a time, from a journal of marks of the
    # 100,000 pages written above; make_journal leaves the page file as its
    # last entry has it.
    journalFile = os.path.join(work, "V.JNL")
    historyFile = os.path.join(work, "history.txt")
    historyMemory = {}
    for entries in (100000, 1000000):
        subprocess.run([make_journal, pageFile, journalFile, str(Rows), str(Columns), str(entries)], check=True)
        with open(historyFile, "wb") as out:
            historyMemory[entries] = statistics.median(run([binary, "history"], work, out)[1] for _ in range(3))

    def cat_and_export():
        start = time.perf_counter()
        subprocess.run(["cat", journalFile], stdout=subprocess.DEVNULL, check=True)
        seconds = time.perf_counter() - start
        return seconds + export(work, csv)[0]

    with open(journalFile, "rb") as f:
        lines = f.read().split(b"\n")[:-1]
    then = int(lines[900000 - 1].split()[1])
    asOf = time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(then))
    asOfFile = os.path.join(work, "as-of.csv")
    historyTimes, asOfTimes, baselineTimes = [], [], []
    for _ in range(5):
        with open(historyFile, "wb") as out:
            historyTimes.append(run([binary, "history"], work, out)[0])
        with open(asOfFile, "wb") as out:
            asOfTimes.append(run([binary, "export", "--as-of", asOf], work, out)[0])
        baselineTimes.append(cat_and_export())
    if open(historyFile, "rb").read().count(b"\n") != len(lines):
        sys.exit("data: history did not give a line for every entry")
    # The pages as they were: the last 100,000 marks taken back, newest first.
    pastPages = bytearray(open(pageFile, "rb").read())
    recordLength = Rows * Columns + 55
    for line in reversed(lines[900000:]):
        page, row, column, before = line.split()[5:9]
        pastPages[(int(page) - 1) * recordLength + (int(row) - 1) * Columns + int(column) - 1] = int(before, 16)
    with open(os.path.join(work, "V.@#@"), "wb") as f:
        f.write(pastPages)
    os.unlink(journalFile)
    export(work, csv)
    if open(asOfFile, "rb").read() != open(csv, "rb").read():
        sys.exit("data: export --as-of differs from the export of the pages as they were")
    against("history, 1,000,000 entries of 100,000 pages", historyTimes, "cat + export", baselineTimes,
            "at most twice", 2)
    against("export --as-of across 100,000 entries of them", asOfTimes, "cat + export", baselineTimes, "at most twice", 2)
    figure("peak memory of history, 100,000 / 1,000,000 entries",
           "%d / %d KiB" % (historyMemory[100000], historyMemory[1000000]), "the same within 256 KiB",
           abs(historyMemory[1000000] - historyMemory[100000]) <= 256)
finally:
    shutil.rmtree(work)
PY
