#!/usr/bin/env bash
# What the journal costs: the page editor's Enter, Ctrl+Z and Ctrl+Y, opening
# the editor on a long journal, and the journal's bytes for one mark.
#
# Enter: the median time from writing Enter (a mark set or taken off) to the
#   last byte of its answer, in the editor on a database of 17 rows by 100
#   columns and 10,000 pages, in a pseudo-terminal of 80 x 25 with
#   TERM=xterm-256color, as bench/keys.sh times keys (an answer ends after
#   30 ms without output). The same key without the journal is derived, not
#   run: bench/journal_costs.cpp times the file work of the same mark
#   (WritePageChange of page 1) with the journal open and with it not open,
#   in a folder beside this run's, StoragePairs pairs of the two before each
#   round of keys, so that both see the disk under the same load; the
#   difference of its medians is the journal's append and sync. Enter
#   without the journal is Enter's median less that difference, and the
#   ratio is
#     (Enter with the journal) / (Enter with the journal - (with - without)).
#   Budget: at most 1.5. A difference as large as Enter's whole time (the
#   disk's times changed under the run) gives no figure.
# Ctrl+Z and Ctrl+Y: the undo of that mark and its redo, timed the same way,
#   each against Enter's median (the change that one takes back and the other
#   makes again). Budget: at most 1.5 each. Every round is Right and Left
#   (untimed, so that no note of the round before is cleared by Enter), then
#   Enter, Ctrl+Z and Ctrl+Y; the journal's lines and the page file are
#   checked against them at the end.
# Opening the editor: the median time from the key 2 in the main menu to the
#   last byte of the editor's screen, on the same database with a journal of
#   1,000,000 mark entries (written by bench/make_journal.cpp, the page file
#   as they leave it) against the same database without a journal file,
#   and against it with an empty journal file. The three are opened in turn
#   from the same program, Esc back to the menu between them, the files
#   moved while the menu shows. Budget: at most 1.2 against each; the
#   verdict is on the larger ratio.
# The journal's size per mark: the bytes one Enter adds to NAME.JNL (the
#   file's growth, the most of all the Enters). Budget: at most 64 bytes.
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/journal.sh BUILD_DIR   (BUILD_DIR holds vrt, bench/journal_costs and bench/make_journal)
set -eu
build=${1:-build}
bin=$(cd "$build" && pwd)
for program in "$bin/vrt" "$bin/bench/journal_costs" "$bin/bench/make_journal"; do
    if [ ! -x "$program" ]; then
        echo "journal: no $program" >&2
        exit 1
    fi
done
exec python3 - "$bin" "$(dirname "$0")" <<'PY'
import os, re, shutil, statistics, subprocess, sys, tempfile

build_dir = sys.argv[1]
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from bench_database import write_database, Rows, Columns
from bench_pty import PtyRun, Silence

figures_path = os.environ.get("VRT_BENCH_FIGURES")
Pages = 10000
Rounds = 30  # even, so that the page file ends as it began
StoragePairs = 10  # journal_costs' pairs before each round
Opens = 31
JournalEntries = 1000000
KeyBudget = 1.5
UndoBudget = 1.5
OpenBudget = 1.2
BytesBudget = 64
MenuSilence = 0.008  # the menu's decoration sends a batch every 30 ms
Keys = {"Right": b"\x1bOC", "Left": b"\x1bOD", "Enter": b"\r", "CtrlZ": b"\x1a", "CtrlY": b"\x19", "Esc": b"\x1b"}


class Run(PtyRun):
    def read_until(self, text, timeout=10.0):
        if not super().read_until(text, timeout):
            sys.exit("journal: %r did not come" % text)

    def answer(self, key, silence=Silence):
        total, first, last = super().answer(key, silence)
        if first is None:
            sys.exit("journal: no answer to %r" % key)
        return total, 1000 * last

    def open_editor(self):
        """The key 2 in the menu, in ms to the last byte of the editor's screen."""
        total, ms = self.answer(b"2")
        if b"Record" not in self.seen[-total:]:
            sys.exit("journal: the editor did not open on the key 2")
        return ms

    def to_menu(self):
        self.answer(Keys["Esc"], MenuSilence)
        self.quiet(0.05)


def verdict(ok):
    return "within" if ok else "over"


def record(figure, value, budget, ok):
    if figures_path:
        with open(figures_path, "a") as f:
            f.write("journal\t%s\t%s\t%s\t%s\n" % (figure, value, budget, verdict(ok)))


def size(path):
    return os.stat(path).st_size if os.path.exists(path) else 0


work = tempfile.mkdtemp(prefix="vrt-journal-bench-")
runs = []
costs = None
try:
    # ---- Enter, Ctrl+Z and Ctrl+Y, and the same mark's file work ---------------
    costs = subprocess.Popen([os.path.join(build_dir, "bench", "journal_costs"), work], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, text=True)
    keys_dir = os.path.join(work, "keys")
    os.makedirs(keys_dir)
    write_database(keys_dir, Pages)
    page_file = os.path.join(keys_dir, "V.@#@")
    journal_file = os.path.join(keys_dir, "V.JNL")
    with open(page_file, "rb") as f:
        generated = f.read()
    vrt = Run([os.path.join(build_dir, "vrt")], keys_dir)
    runs.append(vrt)
    vrt.read_until(b"Press a number")
    vrt.quiet(0.3)
    vrt.open_editor()
    times = {"Enter": [], "CtrlZ": [], "CtrlY": []}
    growth = {"Enter": [], "CtrlZ": [], "CtrlY": []}
    for _ in range(Rounds):
        costs.stdin.write("%d\n" % StoragePairs)
        costs.stdin.flush()
        if costs.stdout.readline().strip() != "done":
            sys.exit("journal: journal_costs failed")
        vrt.answer(Keys["Right"])
        vrt.answer(Keys["Left"])
        for name in ("Enter", "CtrlZ", "CtrlY"):
            before = size(journal_file)
            times[name].append(vrt.answer(Keys[name])[1])
            growth[name].append(size(journal_file) - before)
    vrt.to_menu()
    vrt.stop()
    runs.remove(vrt)
    summary = costs.communicate("")[0].strip()
    match = re.search(r"([\d.]+) ms with the journal open, ([\d.]+) ms without", summary)
    if costs.returncode != 0 or not match:
        sys.exit("journal: journal_costs gave no figures")
    print(summary)
    with_ms, without_ms = float(match.group(1)), float(match.group(2))
    extra_ms = with_ms - without_ms
    with open(journal_file, "rb") as f:
        lines = f.read().decode("ascii").splitlines()
    roles = [line.split(" ")[4] for line in lines]
    if roles != ["CM", "UM", "RM"] * Rounds:
        sys.exit("journal: the journal does not hold a mark, its undo and its redo for each round; no figures")
    with open(page_file, "rb") as f:
        if f.read() != generated:
            sys.exit("journal: the page file is not as the keys should have left it; no figures")

    # ---- opening the editor ----------------------------------------------------
    open_dir = os.path.join(work, "open")
    os.makedirs(open_dir)
    write_database(open_dir, Pages)
    long_journal = os.path.join(open_dir, "V.JNL")
    kept = os.path.join(open_dir, "kept")
    subprocess.run([os.path.join(build_dir, "bench", "make_journal"), os.path.join(open_dir, "V.@#@"), long_journal,
                    str(Rows), str(Columns), str(JournalEntries)], check=True)
    long_size = size(long_journal)
    vrt = Run([os.path.join(build_dir, "vrt")], open_dir)
    runs.append(vrt)
    vrt.read_until(b"Press a number")
    vrt.quiet(0.3)

    # The long journal stays V.JNL but while the others are opened.
    def with_long():
        ms = vrt.open_editor()
        vrt.to_menu()
        return ms

    def without():
        os.rename(long_journal, kept)
        ms = vrt.open_editor()
        vrt.to_menu()
        if os.path.exists(long_journal):  # one the editor made: the next round opens without one again
            os.unlink(long_journal)
        os.rename(kept, long_journal)
        return ms

    def with_empty():
        os.rename(long_journal, kept)
        open(long_journal, "wb").close()
        ms = vrt.open_editor()
        vrt.to_menu()
        os.unlink(long_journal)
        os.rename(kept, long_journal)
        return ms

    cases = [("long", with_long), ("none", without), ("empty", with_empty)]
    opens = {name: [] for name, _ in cases}
    for round_ in range(Opens + 1):
        # Each in every place of the order; the first round warms the files up.
        order = cases[round_ % 3:] + cases[:round_ % 3]
        for name, case in order:
            ms = case()
            if round_ > 0:
                opens[name].append(ms)
    vrt.stop()
    runs.remove(vrt)
    if size(long_journal) != long_size:
        sys.exit("journal: opening the editor changed the long journal; no figures")

    # ---- the figures ---------------------------------------------------------
    enter = statistics.median(times["Enter"])
    today = enter - extra_ms
    if today <= 0:
        sys.exit("journal: the append and sync (%.3f ms) took longer than Enter's whole answer (%.3f ms); no figure"
                 % (extra_ms, enter))
    ratio = enter / today
    ok = ratio <= KeyBudget
    print("journal: Enter (a mark) key to last byte %.3f ms; without the journal's append and sync (%.3f ms more"
          " in storage) %.3f ms: ratio %.2f (%s the budget of %.1f), median of %d"
          % (enter, extra_ms, today, ratio, verdict(ok), KeyBudget, Rounds))
    record("key to last byte: editor Enter (a mark) against it without the journal's append and sync",
           "%.3f ms against %.3f ms (less the append and sync: %.3f ms - %.3f ms in storage), ratio %.2f"
           % (enter, today, with_ms, without_ms, ratio),
           "ratio at most %.1f" % KeyBudget, ok)
    for name, words in (("CtrlZ", "Ctrl+Z (undo of the mark)"), ("CtrlY", "Ctrl+Y (redo of the mark)")):
        ms = statistics.median(times[name])
        ratio = ms / enter
        ok = ratio <= UndoBudget
        print("journal: %s key to last byte %.3f ms against Enter's %.3f ms: ratio %.2f (%s the budget of %.1f), median of %d"
              % (words, ms, enter, ratio, verdict(ok), UndoBudget, Rounds))
        record("key to last byte: editor %s against Enter" % words, "%.3f ms against %.3f ms, ratio %.2f" % (ms, enter, ratio),
               "ratio at most %.1f" % UndoBudget, ok)

    long_ms, none_ms, empty_ms = (statistics.median(opens[name]) for name in ("long", "none", "empty"))
    ok = max(long_ms / none_ms, long_ms / empty_ms) <= OpenBudget
    print("journal: opening the editor from the menu with %d journal entries (%.1f MB) %.3f ms, without a journal file"
          " %.3f ms (ratio %.2f), with an empty journal %.3f ms (ratio %.2f): %s the budget of %.1f, medians of %d"
          % (JournalEntries, long_size / 1e6, long_ms, none_ms, long_ms / none_ms, empty_ms, long_ms / empty_ms,
             verdict(ok), OpenBudget, Opens))
    record("key to last byte: opening the editor with 1,000,000 journal entries against none",
           "%.3f ms against %.3f ms without a journal file, ratio %.2f; against %.3f ms with an empty one, ratio %.2f"
           % (long_ms, none_ms, long_ms / none_ms, empty_ms, long_ms / empty_ms),
           "ratio at most %.1f to each" % OpenBudget, ok)

    most = max(growth["Enter"])
    ok = most <= BytesBudget
    print("journal: bytes one Enter adds to the journal: %d at most, %d median over %d (Ctrl+Z %d, Ctrl+Y %d at most)"
          " (%s the budget of %d)" % (most, statistics.median(growth["Enter"]), Rounds, max(growth["CtrlZ"]),
                                      max(growth["CtrlY"]), verdict(ok), BytesBudget))
    record("journal bytes for one Enter (a mark)", "%d at most, %d median" % (most, statistics.median(growth["Enter"])),
           "at most %d" % BytesBudget, ok)
finally:
    if costs is not None and costs.poll() is None:
        costs.kill()
        costs.wait()
    for run in runs:
        run.stop()
    shutil.rmtree(work, ignore_errors=True)
PY
