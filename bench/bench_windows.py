"""Several vrt windows side by side, each a PtyRun: a key written to one and
every window's answer read at once, the bytes they send while nothing is
typed, and the system calls strace sees each make over the same seconds."""
import os
import select
import signal
import subprocess
import tempfile
import time

from bench_pty import Silence


def answers(key, writer, runs, first_wait=10.0):
    """Writes key to writer and reads every run's answer at once, each ending
    after Silence without output; per run its bytes and the time from the
    write to its last byte in ms (None without an answer within first_wait)."""
    got = {run: bytearray() for run in runs}
    last = {run: None for run in runs}
    start = time.perf_counter()
    os.write(writer.master, key)
    while True:
        now = time.perf_counter()
        open_ = [run for run in runs if last[run] is None or now - last[run] < Silence]
        if not open_:
            break
        if all(last[run] is None for run in open_) and now - start >= first_wait:
            break
        ends = [last[run] + Silence if last[run] is not None else start + first_wait for run in open_]
        wait = max(0.0, min(ends) - now)
        ready = select.select([run.master for run in open_], [], [], wait)[0]
        for run in open_:
            if run.master in ready:
                got[run] += run.read()
                last[run] = time.perf_counter()
    return {run: (bytes(got[run]), None if last[run] is None else 1000 * (last[run] - start)) for run in runs}


def quiet_all(runs, seconds):
    """Reads whatever comes from every run for so many seconds; the bytes of each."""
    got = {run: 0 for run in runs}
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        ready = select.select([run.master for run in runs], [], [], left)[0]
        for run in runs:
            if run.master in ready:
                got[run] += len(run.read())
    return got


def syscalls_while_idle(runs, seconds):
    """The system calls strace sees each run make over the same seconds, with
    the first few of them, and the bytes each sent meanwhile."""
    traces, tracers = [], []
    for run in runs:
        trace = os.path.join(tempfile.gettempdir(), "vrt-windows-strace-%d-%d.txt" % (os.getpid(), run.pid))
        traces.append(trace)
        tracers.append(subprocess.Popen(["strace", "-qq", "-f", "-o", trace, "-p", str(run.pid)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    time.sleep(0.5)  # strace attached
    sent = quiet_all(runs, seconds)
    for tracer in tracers:
        tracer.send_signal(signal.SIGINT)
    counts = []
    for run, tracer, trace in zip(runs, tracers, traces):
        tracer.wait()
        with open(trace) as f:
            lines = f.read().splitlines()
        os.unlink(trace)
        # The call the process was in when strace came or went is not one it made.
        calls = [line for line in lines if "<unfinished ...>" not in line and "resum" not in line
                 and "<detached ...>" not in line and not line.startswith("+++") and not line.startswith("---")]
        counts.append((len(calls), calls[:3], sent[run]))
    return counts
