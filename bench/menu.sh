#!/usr/bin/env bash
# The main menu's cost while it waits with no key: CPU share, bytes a second
# to the terminal, frames a second the terminal receives, and characters a
# second it is sent (the decoration draws 1500 a second).
#
# vrt runs in a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in a fresh
# directory holding a one-row, four-column database. Once the menu is on the
# screen and has settled for half a second, everything vrt writes is read for
# 5 s. CPU is utime + stime from /proc/PID/stat over those 5 s. A frame is a
# burst of output: read() chunks that follow each other within 5 ms belong to
# the same frame, a longer silence starts the next one (frames are at least
# 16 ms apart, and one frame never pauses inside itself for that long). The
# characters are those outside escape sequences and control bytes, each
# UTF-8 character once. KB is 1000 bytes.
#
# Budgets: at most 2 % of one core, 30 KB/s and a frame per 16 ms, and at
# least 1425 characters a second (the decoration's 1500, less cells drawn
# twice within one frame).
#
# With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
# line of tab-separated fields: group, figure, value, budget, verdict.
#
# usage: bash bench/menu.sh BUILD_DIR   (BUILD_DIR holds the vrt binary)
set -eu
build=${1:-build}
binary=$(cd "$build" && pwd)/vrt
if [ ! -x "$binary" ]; then
    echo "menu idle: no vrt binary in $build" >&2
    exit 1
fi
exec python3 - "$binary" <<'PY'
import fcntl, os, pty, re, select, shutil, signal, struct, sys, tempfile, termios, time

binary = sys.argv[1]
MeasureSeconds = 5.0
FrameGapSeconds = 0.005

work = tempfile.mkdtemp(prefix="vrt-menu-bench-")
with open(os.path.join(work, "vRT.dbs"), "wb") as f:
    f.write(b"T.VRT\r\n")
with open(os.path.join(work, "T.VRT"), "wb") as f:
    f.write(b"T.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n")

pid, master = pty.fork()
if pid == 0:
    os.chdir(work)
    os.environ["TERM"] = "xterm-256color"
    os.environ["LANG"] = os.environ["LC_ALL"] = "C.UTF-8"
    os.execv(binary, [binary])
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

def read_for(seconds, on_chunk=None):
    end = time.monotonic() + seconds
    data = b""
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return data
        ready, _, _ = select.select([master], [], [], left)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk
        if on_chunk:
            on_chunk(time.monotonic(), len(chunk))

def cpu_ticks():
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime

try:
    seen = b""
    deadline = time.monotonic() + 10
    while b"Press" not in seen and time.monotonic() < deadline:
        seen += read_for(0.1)
    if b"Press" not in seen:
        print("menu idle: the menu did not appear within 10 s")
        sys.exit(1)
    read_for(0.5)

    chunks = []
    ticks_before = cpu_ticks()
    started = time.monotonic()
    data = read_for(MeasureSeconds, lambda at, size: chunks.append(at))
    elapsed = time.monotonic() - started
    ticks = cpu_ticks() - ticks_before

    frames = 0
    last = None
    for at in chunks:
        if last is None or at - last > FrameGapSeconds:
            frames += 1
        last = at
    cpu = 100.0 * ticks / os.sysconf("SC_CLK_TCK") / elapsed
    rate = len(data) / 1000.0 / elapsed
    frame_rate = frames / elapsed
    text = re.sub(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[()][0-9A-Za-z]|.)|[\x00-\x1f\x7f]", b"", data)
    characters = sum(1 for byte in text if byte < 0x80 or byte >= 0xC0) / elapsed

    def verdict(ok):
        return "within" if ok else "over"

    figures = [
        ("CPU while waiting", "%.1f %% of one core" % cpu, "at most 2 %", verdict(cpu <= 2)),
        ("bytes to the terminal", "%.1f KB/s" % rate, "at most 30 KB/s", verdict(rate <= 30)),
        ("frames", "%.0f a second" % frame_rate, "at most 62.5 (one per 16 ms)", verdict(frame_rate <= 62.5)),
        ("characters sent", "%.0f a second" % characters, "at least 1425", verdict(characters >= 1425)),
    ]
    for name, value, budget, v in figures:
        print("menu idle, %s: %s (%s the budget: %s)" % (name, value, v, budget))
    if os.environ.get("VRT_BENCH_FIGURES"):
        with open(os.environ["VRT_BENCH_FIGURES"], "a") as f:
            for name, value, budget, v in figures:
                f.write("menu\t%s\t%s\t%s\t%s\n" % (name, value, budget, v))
finally:
    # 4 leaves the menu; a program that does not end is killed.
    try:
        os.write(master, b"4")
        end = time.monotonic() + 5
        while time.monotonic() < end and os.waitpid(pid, os.WNOHANG)[0] != pid:
            read_for(0.05)
        if time.monotonic() >= end:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    except OSError:
        pass
    shutil.rmtree(work, ignore_errors=True)
PY
