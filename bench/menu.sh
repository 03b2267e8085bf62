#!/usr/bin/env bash
# The main menu's cost while it waits with no key: CPU share, bytes a second
# to the terminal, and frames a second the terminal receives.
#
# vrt runs in a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in a fresh
# directory holding a one-row, four-column database. Once the menu is on the
# screen and has settled for half a second, everything vrt writes is read for
# 5 s. CPU is utime + stime from /proc/PID/stat over those 5 s. A frame is a
# burst of output: read() chunks that follow each other within 5 ms belong to
# the same frame, a longer silence starts the next one (frames are at least
# 16 ms apart, and one frame never pauses inside itself for that long).
# KB is 1000 bytes.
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
import fcntl, os, pty, select, shutil, signal, struct, sys, tempfile, termios, time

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
    verdict = "within" if cpu < 5 and rate < 100 else "over"
    print("menu idle: cpu %.1f %% of one core, %.1f KB/s to the terminal, %.0f frames/s (%s the budget of 5 %% and 100 KB/s)"
          % (cpu, rate, frames / elapsed, verdict))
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
