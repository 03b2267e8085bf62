#!/usr/bin/env bash
# The figures of vrt-data's who, gaps and report, on a database of 17 rows by
# 100 columns whose pages have marks in about a fifth of the cells:
#
# who: `vrt-data who` of two cells over 10,000 pages, against one
#   sequential read of the page file (dd in blocks of 1 MiB to /dev/null;
#   budget: at most twice).
# gaps: `vrt-data gaps --min 2000` over the same pages, against the same read
#   (budget: at most twice).
# report: `vrt-data report` of the same pages to a file, against
#   `vrt-data totals` of them (budget: at most twice).
# report size: the report of 1,000 and of 10,000 pages (budget: the larger at
#   most a tenth larger, as each cell names only its first pages).
# Times are the median of eleven runs each, a figure's two commands taking
# turns, in a fresh directory under the system's temporary directory. The
# report with --pages is timed (median of five) and sized too, for the
# record, without a budget.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/answers.sh BUILD_DIR   (BUILD_DIR holds vrt-data)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt-data
if [ ! -x "$binary" ]; then
    echo "answers: no $binary" >&2
    exit 1
fi
exec python3 - "$binary" "$(dirname "$0")" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

binary = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from bench_database import write_database
figures_path = os.environ.get("VRT_BENCH_FIGURES")


def run(args, work):
    """The time of one run, its standard output nowhere."""
    start = time.perf_counter()
    done = subprocess.run(args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit("answers: %s failed with status %d: %s" % (" ".join(args), done.returncode, done.stderr.decode()))
    return time.perf_counter() - start


def medians(first, second, work):
    """The median times of eleven runs of each, taken in turns, so that both
    see the page cache and the machine alike."""
    times = ([], [])
    for _ in range(11):
        for args, kept in ((first, times[0]), (second, times[1])):
            kept.append(run(args, work))
    return statistics.median(times[0]), statistics.median(times[1])


def figure(name, value, budget, within):
    print("%-44s %s (budget: %s)" % (name, value, budget))
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("\t".join(["data", name, value, budget, "within" if within else "over"]) + "\n")


def against(name, measured, baseline, what):
    figure(name, "%.1f ms against %s %.1f ms (%.2fx)" % (measured * 1e3, what, baseline * 1e3, measured / baseline),
           "at most twice", measured <= 2 * baseline)


work = tempfile.mkdtemp(prefix="vrt-answers-bench-")
try:
    report = os.path.join(work, "report.html")
    write_database(work, 1000)
    run([binary, "report", "-o", report], work)
    small = os.path.getsize(report)

    write_database(work, 10000)
    read = ["dd", "if=V.@#@", "of=/dev/null", "bs=1M", "status=none"]
    who, baseline = medians([binary, "who", "R3", "C40", "R9", "C41"], read, work)
    against("who, 10,000 pages", who, baseline, "one read")
    gaps, baseline = medians([binary, "gaps", "--min", "2000"], read, work)
    against("gaps --min 2000, 10,000 pages", gaps, baseline, "one read")
    made, totals = medians([binary, "report", "-o", report], [binary, "totals"], work)
    against("report, 10,000 pages", made, totals, "totals")
    large = os.path.getsize(report)
    figure("report size, 1,000 / 10,000 pages", "%.2f / %.2f MB" % (small / 1e6, large / 1e6),
           "at most a tenth larger", large <= 1.1 * small)

    pages = statistics.median(run([binary, "report", "--pages", "-o", report], work) for _ in range(5))
    print("%-44s %.0f ms, %.1f MB (no budget)" % ("report --pages, 10,000 pages", pages * 1e3,
                                                  os.path.getsize(report) / 1e6))
finally:
    shutil.rmtree(work)
PY
