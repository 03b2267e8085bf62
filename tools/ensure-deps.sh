#!/usr/bin/env bash
# Checks for what the build and the tests need, and installs what is missing
# from Debian's packages; without the rights to do so it names what to install.
set -u

missing=()
need() {  # need <package> <test command...>
    local package=$1; shift
    "$@" >/dev/null 2>&1 || missing+=("$package")
}
has_header() { [ -e "/usr/include/$1" ]; }
has_lib() { ldconfig -p 2>/dev/null | grep -q "$1" || ls /usr/lib/*/"$1"* >/dev/null 2>&1; }

need g++ command -v g++
need cmake command -v cmake
need ninja-build command -v ninja
need make command -v make
need libncurses-dev has_header ncursesw/curses.h
need libgtest-dev has_lib libgtest
need libbenchmark-dev has_header benchmark/benchmark.h
# vrt-data: its argument parsing, JSON and CSV libraries.
need libcli11-dev has_header CLI/CLI.hpp
need nlohmann-json3-dev has_header nlohmann/json.hpp
need libcsv-dev has_header csv.h
need tmux command -v tmux
# The crash test kills vrt at chosen system calls of setup's overwrite with
# strace, which make bench also uses to count a program's calls at rest.
need strace command -v strace
need ncurses-base test -e /usr/share/terminfo/x/xterm-256color -o -e /lib/terminfo/x/xterm-256color
# The manual page's check, and make package (dpkg-shlibdeps and file find the
# libraries' packages).
need man-db command -v man
need groff-base command -v nroff
need dpkg-dev command -v dpkg-shlibdeps
need file command -v file
# The package's check against Debian's policy.
need lintian command -v lintian
# vrt-data report's browser tests: headless Chromium opens the report, takes
# its picture (read with libpng) and prints it to PDF (read with
# poppler-utils).
need chromium command -v chromium
need poppler-utils command -v pdfinfo
need libpng-dev has_header png.h
# make fuzz only (tools/ensure-deps.sh fuzz): clang, and its libFuzzer and
# sanitizer runtimes.
if [ "${1:-}" = fuzz ]; then
    need clang command -v clang++
    need libclang-rt-dev sh -c 'test -e "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"'
fi

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then apt=(apt-get); elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then apt=(sudo apt-get); else apt=(); fi
if [ ${#apt[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
        { DEBIAN_FRONTEND=noninteractive "${apt[@]}" update >/dev/null 2>&1 &&
          DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1; } ||
        { echo "vrt: could not install ${missing[*]}; install them with: apt-get install ${missing[*]}" >&2; exit 1; }
    exit 0
fi
echo "vrt: missing packages; install them with: sudo apt-get install ${missing[*]}" >&2
exit 1
