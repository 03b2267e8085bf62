// The entry point: the command line, the terminal, then the program.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Version.h"
#include "app/Program.h"
#include "console/terminal/TerminalPlatform.h"

namespace {

// Answers --help and --version before the terminal check, so that their output can be piped, then
// starts the terminal, runs the program on it until the user leaves, and stops it again.
constexpr const char* Usage =
    "usage: vrt [--no-mouse | --help | --version]\n"
    "Keeps small two-dimensional databases in the current directory.\n"
    "Run it without arguments in the folder that holds the databases.\n"
    "--no-mouse (or VRT_MOUSE=0 in the environment) leaves the mouse to the\n"
    "terminal, to select text with.\n"
    "The manual page vrt(1) describes its screens, keys and files.\n";

// The mouse is the program's unless the command line or the environment
// leaves it to the terminal.
bool MouseWanted(bool noMouseFlag) {
    const char* setting = std::getenv("VRT_MOUSE");
    // An unset variable gives null, which strcmp must not be handed; only exactly "0" gives up the
    // mouse, so "00" or an empty value keeps it.
    return !noMouseFlag && !(setting != nullptr && std::strcmp(setting, "0") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vrt %s\n", VRT_VERSION);
        return 0;
    }
    // A flag counts only when it stands alone: "--no-mouse --help" makes argc 3, so noMouse is
    // false and the usage error below returns 2.
    const bool noMouse = argc == 2 && std::strcmp(argv[1], "--no-mouse") == 0;
    if (argc > 1 && !noMouse) {
        std::fprintf(stderr, "vrt: unexpected argument\n%s", Usage);
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("vrt: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    vrt::Platform platform = vrt::StartTerminal({.mouse = MouseWanted(noMouse)});
    vrt::Console console{vrt::Screen{}, platform};
    vrt::RunProgram(console);
    // Must follow RunProgram, whose exit sequence still draws through the console.
    vrt::StopTerminal();
    return 0;
}
