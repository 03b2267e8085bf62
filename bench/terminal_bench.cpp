// Start-up, idle CPU and memory of the real program in a pseudo-terminal.
// Each run starts the binary in a fresh directory that holds one small
// database, so that its first screen is the main menu, and waits for the
// menu's prompt to arrive on the terminal.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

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

// Reads what the program sends until text appears or the time is up.
bool ReadUntil(PtyRun& run, const std::string& text, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (run.output.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{run.master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(run.master, buffer, sizeof buffer);
        if (got <= 0) return false;
        run.output.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// Reads and drops whatever arrives for the given time; returns the bytes.
size_t Drain(PtyRun& run, double seconds) {
    size_t bytes = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return bytes;
        pollfd fd{run.master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(run.master, buffer, sizeof buffer);
        if (got <= 0) return bytes;
        bytes += static_cast<size_t>(got);
    }
}

void Stop(PtyRun& run) {
    kill(run.pid, SIGTERM);
    Drain(run, 0.05);
    waitpid(run.pid, nullptr, 0);
    close(run.master);
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::string rest = line.substr(line.rfind(')') + 2);
    long long field[16] = {};
    std::sscanf(rest.c_str(), "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &field[0], &field[1]);
    return static_cast<double>(field[0] + field[1]) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    }
    return -1;
}

void StartUpToFirstFrame(benchmark::State& state, const char* binary) {
    const std::filesystem::path directory = MakeDatabaseDirectory();
    for (auto _ : state) {
        const auto start = Clock::now();
        PtyRun run = Start(binary, directory);
        const bool seen = ReadUntil(run, "Press a number", 5.0);
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        Stop(run);
        if (!seen) {
            state.SkipWithError("the first frame never arrived");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    std::filesystem::remove_all(directory);
}

void BM_StartUpVrt(benchmark::State& state) { StartUpToFirstFrame(state, VRT_BINARY); }
void BM_StartUpMinimalCurses(benchmark::State& state) { StartUpToFirstFrame(state, MINIMAL_BINARY); }
BENCHMARK(BM_StartUpVrt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_StartUpMinimalCurses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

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
        state.counters["cpu_percent"] = 100.0 * cpu / 5.0;
        state.counters["bytes_per_s"] = static_cast<double>(bytes) / 5.0;
        state.counters["peak_rss_KiB"] = static_cast<double>(PeakResidentKiB(run.pid));
        Stop(run);
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_IdleFiveSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
