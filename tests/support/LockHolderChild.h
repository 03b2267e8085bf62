#pragma once
// A real process holding a page file's lock, on a terminal or none, running
// or stopped, and what a refusal in another process says of it.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "storage/locks/EditLock.h"
#include "storage/locks/LockHolding.h"

namespace vrt {

inline constexpr uid_t NobodyUid = 65534;

struct HolderRun {
    LockHolder kind;
    const char* command;  // what the holder calls itself
    bool checkerOnTerminal;
    bool holderOnTerminal;  // the checker's terminal, or none
    bool stopped;
    bool otherUser;
};

// A checker process, alone in a session of its own and on a new
// pseudo-terminal or on none, starts a holder that locks FARM.@#@ as the
// editor or vrt-data does; the holder may leave for a session without a
// terminal, and may be stopped. The checker is refused and says what
// refusal gives for the page file, and whether the list found the holder.
inline std::string RefusalSeen(const HolderRun& run, std::string (*refusal)(int fd)) {
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t checker = fork();
    if (checker < 0) return "no fork";
    if (checker == 0) {
        close(result[0]);
        setsid();
        if (run.checkerOnTerminal) {
            // A session leader without a terminal takes the first it opens.
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || open(ptsname(master), O_RDWR) < 0) {
                _exit(2);
            }
        }
        int ready[2];
        if (pipe(ready) != 0) _exit(2);
        const pid_t holder = fork();
        if (holder < 0) _exit(2);
        if (holder == 0) {
            if (!run.holderOnTerminal) setsid();
            prctl(PR_SET_NAME, run.command);
            PageFile file;
            OpenPageFile(file, "FARM.@#@", 1, 4);
            const char answer = LockForEditing(file, run.kind) ? 'y' : 'n';
            // The lock stays with the open file when its user changes.
            if (run.otherUser && setuid(NobodyUid) != 0) _exit(2);
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            for (;;) pause();
        }
        char answer = 0;
        if (read(ready[0], &answer, 1) != 1 || answer != 'y') _exit(3);
        int status = 0;
        if (run.stopped && (kill(holder, SIGSTOP) != 0 || waitpid(holder, &status, WUNTRACED) != holder)) _exit(4);
        PageFile probe;
        OpenPageFile(probe, "FARM.@#@", 1, 4);
        std::string seen = LockForEditing(probe) ? "let in" : refusal(probe.fd);
        const LockHolding holding = HoldingOf(probe.fd);
        const bool found = holding.processes.size() == 1 && holding.processes[0].pid == holder &&
                           holding.processes[0].command == run.command;
        seen += found ? "" : " (the holder not found)";
        kill(holder, SIGKILL);
        waitpid(holder, &status, 0);
        if (write(result[1], seen.data(), seen.size()) != static_cast<ssize_t>(seen.size())) _exit(5);
        _exit(0);
    }
    close(result[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(got));
    close(result[0]);
    int status = 0;
    waitpid(checker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the checker failed: " + std::to_string(status);
    return seen;
}

}  // namespace vrt
