// The real platform: the terminal session (TerminalSession), the output
// (TerminalOutput) and the input (TerminalInput) put together as the
// operations of a Platform.
//
// pollKey waits on standard input until the next frame may go out (or until
// a key cut off at the end of a read is due), then reads what is there into
// the driver's buffer; waitKey sends what is held back and waits with no
// timeout. Both, and sleepMs, act on the signals between two steps of the
// program. The kernel's events for the watched files (TerminalFileWatch) wake
// the same wait; waitKey returns them as KeyFilesChanged, a burst as one.

#include "console/terminal/TerminalPlatform.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/Random.h"
#include "console/terminal/TerminalClock.h"
#include "console/terminal/TerminalFileWatch.h"
#include "console/terminal/TerminalSession.h"
#include "console/terminal/input/TerminalInput.h"
#include "console/terminal/output/TerminalOutput.h"

namespace vrt {

namespace {

constexpr double BuzzMs = 1000.0 / 18.2;  // one clock tick

std::mt19937 generator;
bool filesChanged = false;  // a watched file changed since waitKey last said so
double lastToneMs = -1e9;   // when the tone was last asked for

// Keys typed while the terminal is too small are dropped.
std::string NextKey() {
    if (TooSmall()) {
        DropKeys();
        return std::string();
    }
    std::string key = TakeKey();
    if (!key.empty()) NoteActivity();
    return key;
}

// Waits at most waitMs (below 0: for ever) for standard input or a signal,
// and reads what standard input has. The wait is kept to the microsecond:
// Esc alone acts when its delay is over, not up to a millisecond later.
void WaitForInput(double waitMs) {
    pollfd watched[3] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}, {FileWatchFd(), POLLIN, 0}};
    nfds_t count = WakeFd() >= 0 ? 2 : 1;
    if (FileWatchFd() >= 0) watched[count++] = {FileWatchFd(), POLLIN, 0};
    timespec wait{};
    if (waitMs >= 0) {
        const auto microseconds = static_cast<long long>(std::ceil(waitMs * 1000.0));
        wait.tv_sec = static_cast<time_t>(microseconds / 1000000);
        wait.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    }
    const int ready = ppoll(watched, count, waitMs >= 0 ? &wait : nullptr, nullptr);
    if (ready > 0) {
        if (watched[0].revents & POLLIN) ReadInput();
        if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) NoteTerminalGone();
        if (FileWatchFd() >= 0 && (watched[count - 1].revents & POLLIN) && DrainFileEvents()) filesChanged = true;
    }
    EndCutOffWhenDue();
    ServiceEvents();
}

std::string PollKey() {
    ServiceEvents();
    FlushIfDue();
    if (KeysWaiting()) return NextKey();
    double waitMs = InputWaitMs();
    if (const double cutOffMs = CutOffWaitMs(); cutOffMs >= 0) waitMs = std::min(waitMs, cutOffMs);
    WaitForInput(waitMs);
    FlushIfDue();
    return NextKey();
}

// No timeout unless a key cut off at the end of a read waits for its rest.
std::string WaitKey() {
    for (;;) {
        ServiceEvents();
        FlushPending();
        if (KeysWaiting()) {
            std::string key = NextKey();
            if (!key.empty()) return key;
            continue;
        }
        if (filesChanged) {
            filesChanged = false;
            return KeyFilesChanged;
        }
        WaitForInput(CutOffWaitMs());
    }
}

void SleepMs(double ms) {
    ServiceEvents();
    FlushIfDue();
    if (!(ms > 0)) return;
    const double end = NowMs() + ms;
    for (double left = ms; left > 0; left = end - NowMs()) {
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(left / 1000.0);
        wait.tv_nsec = static_cast<long>((left - static_cast<double>(wait.tv_sec) * 1000.0) * 1e6);
        if (nanosleep(&wait, nullptr) == 0) break;
        if (errno != EINTR) break;
        ServiceEvents();
    }
}

double SecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

// A terminal has no 50 Hz tone: its bell, rung at once and never held for
// the tone's length, so that the keys after it are not held up. Tones asked
// for one upon another, as by keys typed or pasted in a burst, ring once:
// each within a tone's length of the one before is part of it.
void Buzz() {
    const double now = NowMs();
    if (now - lastToneMs >= BuzzMs) RingBell();
    lastToneMs = now;
}

Platform MakePlatform() {
    Platform platform;
    platform.pollKey = PollKey;
    platform.waitKey = WaitKey;
    platform.watchFiles = [](const std::vector<std::string>& paths) {
        WatchFiles(paths);
        filesChanged = false;
    };
    platform.discardTypedAhead = [] {
        ServiceEvents();
        DropKeys();
    };
    platform.takeSuspendKey = TakeSuspendKey;
    platform.secondsSinceMidnight = SecondsSinceMidnight;
    platform.monotonicMs = NowMs;
    platform.sleepMs = SleepMs;
    platform.buzz = Buzz;
    platform.random = [] { return NextReal(generator); };
    platform.reseed = [](std::uint32_t seed) { generator.seed(seed); };
    platform.present = [](const Screen& screen) {
        if (SessionActive()) Present(screen);
    };
    return platform;
}

}  // namespace

Platform StartTerminal(const TerminalOptions& options) {
    if (SessionActive()) return MakePlatform();
    OpenSession(options.mouse);
    StartInput();
    StartOutput();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    generator.seed(static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(now.tv_sec) ^
                   static_cast<std::uint32_t>(getpid()));
    Redraw();
    if (TooSmall()) DropKeys();
    return MakePlatform();
}

void StopTerminal() {
    if (!SessionActive()) return;
    WatchFiles({});
    FlushPending();
    CloseSession();
}

}  // namespace vrt
