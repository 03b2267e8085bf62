// Start-up, idle CPU and memory of the real program in a pseudo-terminal.
// Each run starts the binary in a fresh directory that holds one small
// database, so that its first screen is the main menu, and waits for the
// menu's prompt to arrive on the terminal.
//
// Budgets: start-up at most 1.5 times the minimal curses program's (the
// median of the ratios of 60 runs in turn); waiting for a key with nothing
// moving, at most 0.5 % of one core and no bytes to the terminal; peak
// resident memory at most twice the minimal curses program's.
//
// With VRT_BENCH_FIGURES naming a file, each figure is also added to it as a
// line of tab-separated fields: group, figure, value, budget, verdict.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFigures.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double StartUpRatioBudget = 1.5;
constexpr double IdleCpuPercentBudget = 0.5;
constexpr double PeakMemoryRatioBudget = 2.0;

// The minimal program's median peak resident memory, from the start-up runs.
double minimalPeakKiB = 0;

void Record(const std::string& figure, const std::string& value, const std::string& budget, bool within) {
    bench::RecordFigure("terminal", figure, value, budget, within);
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

struct PtyRun {
    pid_t pid = -1;
    int master = -1;
    std::string output;
};

std::filesystem::path MakeDatabaseDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrt-bench-XXXXXX").string();
    std::filesystem::path directory = mkdtemp(pattern.data());
    std::ofstream(directory / "vRT.dbs", std::ios::binary) << "T.VRT\r\n";
    std::ofstream(directory / "T.VRT", std::ios::binary) << "T.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n";
    return directory;
}

PtyRun Start(const char* binary, const std::filesystem::path& directory) {
    PtyRun run;
    winsize size{25, 80, 0, 0};
    run.pid = forkpty(&run.master, nullptr, nullptr, &size);
    if (run.pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        execl(binary, binary, static_cast<char*>(nullptr));
        _exit(127);
    }
    return run;
}

// Reads what the program sends for the given time, or until stopAt appears
// in it when stopAt is not empty; returns the bytes read. Only the reads
// that look for text keep the output.
std::size_t Read(PtyRun& run, double seconds, const std::string& stopAt = {}) {
    std::size_t bytes = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (stopAt.empty() || run.output.find(stopAt) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{run.master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(run.master, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes += static_cast<std::size_t>(got);
        if (!stopAt.empty()) run.output.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool ReadUntil(PtyRun& run, const std::string& text, double seconds) {
    Read(run, seconds, text);
    return run.output.find(text) != std::string::npos;
}

std::size_t Drain(PtyRun& run, double seconds) { return Read(run, seconds); }

void Stop(PtyRun& run) {
    kill(run.pid, SIGTERM);
    Drain(run, 0.05);
    waitpid(run.pid, nullptr, 0);
    close(run.master);
}

// CPU time in nanoseconds from the scheduler: far finer than the clock
// ticks of /proc/PID/stat, which would make 5 s of idling read as 0 or 0.2 %.
double CpuSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    return nanoseconds / 1e9;
}

long long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    }
    return -1;
}

struct StartUp {
    double ms = -1;  // from the start of the program to its first frame's prompt; -1: never seen
    double peakKiB = 0;
};

StartUp RunToTheFirstFrame(const char* binary, const std::filesystem::path& directory) {
    const auto start = Clock::now();
    PtyRun run = Start(binary, directory);
    const bool seen = ReadUntil(run, "Press a number", 5.0);
    StartUp result;
    if (seen) result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.peakKiB = static_cast<double>(PeakResidentKiB(run.pid));
    Stop(run);
    return result;
}

// Start-up of vrt and of the minimal curses program, run in turn so that both
// meet the same machine; the ratio is taken pair by pair and its median kept.
void BM_StartUpAgainstMinimalCurses(benchmark::State& state) {
    const std::filesystem::path directory = MakeDatabaseDirectory();
    constexpr int Pairs = 60;
    for (auto _ : state) {
        std::vector<double> vrtMs, minimalMs, ratios, minimalPeaks;
        for (int i = 0; i < Pairs; ++i) {
            const StartUp a = RunToTheFirstFrame(VRT_BINARY, directory);
            const StartUp b = RunToTheFirstFrame(MINIMAL_BINARY, directory);
            if (a.ms < 0 || b.ms < 0) {
                state.SkipWithError("a first frame never arrived");
                break;
            }
            vrtMs.push_back(a.ms);
            minimalMs.push_back(b.ms);
            ratios.push_back(a.ms / b.ms);
            minimalPeaks.push_back(b.peakKiB);
        }
        if (ratios.empty()) break;
        const double ratio = bench::Median(ratios);
        minimalPeakKiB = bench::Median(minimalPeaks);
        state.counters["vrt_ms"] = bench::Median(vrtMs);
        state.counters["minimal_ms"] = bench::Median(minimalMs);
        state.counters["ratio"] = ratio;
        state.counters["minimal_peak_KiB"] = minimalPeakKiB;
        Record("start-up against a minimal curses program",
               Format("%.2f ms against %.2f ms, ratio %.2f", bench::Median(vrtMs), bench::Median(minimalMs), ratio),
               Format("ratio at most %.1f", StartUpRatioBudget), ratio <= StartUpRatioBudget);
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_StartUpAgainstMinimalCurses)->Iterations(1)->Unit(benchmark::kSecond);

// The no-data screen waits for a key with nothing moving on it: the idle cost
// of polling the keyboard.
void BM_IdleFiveSeconds(benchmark::State& state) {
    const std::filesystem::path directory = MakeDatabaseDirectory();
    std::ofstream(directory / "vRT.dbs", std::ios::binary) << "MISSING.VRT\r\n";
    for (auto _ : state) {
        PtyRun run = Start(VRT_BINARY, directory);
        ReadUntil(run, "Press a number", 5.0);
        if (write(run.master, "1", 1) != 1 || !ReadUntil(run, "Press any key", 5.0)) {
            state.SkipWithError("the no-data screen never arrived");
            Stop(run);
            break;
        }
        Drain(run, 0.2);
        const double cpuBefore = CpuSeconds(run.pid);
        const size_t bytes = Drain(run, 5.0);
        const double cpu = CpuSeconds(run.pid) - cpuBefore;
        const double cpuPercent = 100.0 * cpu / 5.0;
        const double peakKiB = static_cast<double>(PeakResidentKiB(run.pid));
        state.counters["cpu_percent"] = cpuPercent;
        state.counters["bytes_per_s"] = static_cast<double>(bytes) / 5.0;
        state.counters["peak_rss_KiB"] = peakKiB;
        Stop(run);
        Record("CPU while waiting on a still screen", Format("%.3f %% of one core", cpuPercent),
               Format("at most %.1f %%", IdleCpuPercentBudget), cpuPercent <= IdleCpuPercentBudget);
        Record("bytes while waiting on a still screen", Format("%.0f in 5 s", static_cast<double>(bytes)), "none",
               bytes == 0);
        if (minimalPeakKiB > 0) {
            Record("peak memory against a minimal curses program",
                   Format("%.0f KiB against %.0f KiB, ratio %.2f", peakKiB, minimalPeakKiB, peakKiB / minimalPeakKiB),
                   Format("ratio at most %.0f", PeakMemoryRatioBudget), peakKiB <= PeakMemoryRatioBudget * minimalPeakKiB);
        }
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_IdleFiveSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
