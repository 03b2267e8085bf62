"""A program in a pseudo-terminal of 80 x 25 with TERM=xterm-256color, as the
benchmarks that time keys run vrt and the minimal curses program: its output
read as it comes, a key's answer timed, its CPU and its end."""
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

Seen = 65536  # the end of the output kept for read_until
# An answer ends after 30 ms without output, longer than the 16 ms by which
# the terminal driver may hold back a frame.
Silence = 0.03


class PtyRun:
    def __init__(self, argv, directory):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(directory)
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = os.environ["LC_ALL"] = "C.UTF-8"
            os.execv(argv[0], argv)
        self.seen = b""

    def read(self):
        chunk = os.read(self.master, 65536)
        self.seen = (self.seen + chunk)[-Seen:]
        return chunk

    def read_until(self, text, timeout=10.0):
        """Whether text came within timeout seconds."""
        end = time.monotonic() + timeout
        while text not in self.seen:
            left = end - time.monotonic()
            if left <= 0:
                return False
            if select.select([self.master], [], [], left)[0]:
                self.read()
        return True

    def answer(self, key, silence=Silence, first_wait=10.0):
        """Writes the key (none: only reads) and reads its answer until silence
        seconds pass without output; its length in bytes and the times from
        the write to its first and last byte, in seconds (None without one)."""
        total, first, last = 0, None, None
        start = time.perf_counter()
        if key:
            os.write(self.master, key)
        while True:
            wait = silence if last is not None or not key else first_wait
            if not select.select([self.master], [], [], wait)[0]:
                break
            chunk = self.read()
            now = time.perf_counter()
            if not chunk:
                break
            total += len(chunk)
            first = first if first is not None else now
            last = now
        if first is None:
            return total, None, None
        return total, first - start, last - start

    def quiet(self, seconds):
        """Reads whatever comes for so many seconds."""
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            if select.select([self.master], [], [], left)[0]:
                self.read()

    def cpu_ns(self):
        """The CPU time the scheduler has counted for it so far."""
        with open("/proc/%d/schedstat" % self.pid) as f:
            return int(f.read().split()[0])

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.master)
