#!/bin/sh
# lintian finds no error and no warning in the Debian package, also one made
# under a umask that leaves directories group-writable.
# usage: lintian-test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}
command -v lintian >/dev/null || fail "lintian is missing; apt-get install lintian"

(umask 002 && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    fail "cpack failed"
}
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single package: $*"
# lintian warns on stderr when it runs as root; only its findings count.
lintian --fail-on error,warning "$1" >"$work/lintian" 2>"$work/lintian.err" || {
    cat "$work/lintian" "$work/lintian.err" >&2
    fail "lintian finds fault with the package"
}
