/*
 * Hands a text to an outside editor and takes it back: a caller makes the file, runs the chosen
 * editor on it and reads it again by its path. Only a failed MakePrivateTextFile removes the file;
 * after a success that is left to the caller. RunEditor changes how the whole process treats
 * interrupts and quits until the editor ends.
 */
#include "data/layout/text/TextEditing.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/FileErrors.h"
#include "storage/FileWrites.h"

namespace vrt {

namespace {

// An environment variable that is set and not empty.
const char* Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// What a child's wait status says of it.
std::string Ending(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? "" : "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "ended in an unknown way";
}

}  // namespace

bool MakePrivateTextFile(const std::string& text, std::string& name, std::string& error) {
    const char* folder = Named("TMPDIR");
    std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/vrt-layout-XXXXXX";
    // mkstemp writes the name it chose over the X's, so from here on pattern is the real path.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = pattern + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes it 0600 already; said again, whatever the system's version.
    FileResult written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? WriteAllAt(fd, text, 0) : FileResult{errno};
    // close can report a failed write as well; an earlier error is the one kept.
    if (close(fd) != 0 && written) written = FileResult{errno};
    if (!written) {
        error = pattern + ": " + FileErrorText(written.error);
        unlink(pattern.c_str());
        return false;
    }
    name = pattern;
    return true;
}

std::string ChosenEditor() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        if (const char* editor = Named(variable)) return editor;
    }
    return "vi";
}

std::string RunEditor(const std::string& editor, const std::string& file) {
    const std::string script = editor + " \"$1\"";
    struct sigaction ignore {
    }, oldInterrupt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored before the fork, so that there is no moment when Ctrl-C ends this process and leaves
    // the editor behind.
    sigaction(SIGINT, &ignore, &oldInterrupt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Ignored signals stay ignored through exec, so the child puts the old handling back
        // first.
        sigaction(SIGINT, &oldInterrupt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        execl("/bin/sh", "sh", "-c", script.c_str(), "sh", file.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit leaves out the exit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    std::string ending;
    if (child < 0) {
        ending = std::string("could not be started: ") + std::strerror(errno);
    } else {
        int status = 0;
        pid_t waited = 0;
        // Another signal's handler may interrupt the wait, which is then taken up again.
        while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        ending = waited < 0 ? std::string("could not be waited for: ") + std::strerror(errno) : Ending(status);
    }
    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return ending;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    // A folder can be opened for reading, so it is told apart here.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        error = std::strerror(EISDIR);
        return false;
    }
    text.clear();
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
    }
    // Saved before close, which may change errno. After a failed read, text holds what came before
    // it.
    const int readError = got < 0 ? errno : 0;
    close(fd);
    if (readError != 0) error = std::strerror(readError);
    return readError == 0;
}

}  // namespace vrt
