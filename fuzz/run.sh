#!/usr/bin/env bash
# make fuzz: runs the libFuzzer programs of a fuzz build one after another
# (the machine is shared), each for a bounded time, starting from its
# committed corpus. New inputs go to the build's scratch corpus, never into
# fuzz/corpus; a crash, a hang or a sanitizer report stops the run and leaves
# the input in the build's artifacts folder.
# Usage: run.sh BUILD SECONDS [NAME...]   (names default to every fuzz/corpus/*)
set -eu

# Absolute paths: the targets that need files work in a directory of their own.
build=$(cd "$1" && pwd) seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    set -- $(cd "$here/corpus" && ls)
fi

artifacts=$build/fuzz/artifacts
mkdir -p "$artifacts"
for name in "$@"; do
    program=$build/fuzz/vrt-fuzz-$name
    [ -x "$program" ] || { echo "fuzz: no program $program" >&2; exit 1; }
    scratch=$build/fuzz/corpus/$name
    mkdir -p "$scratch"
    echo "== $name: $seconds s"
    # -timeout: an input that runs longer than 10 s counts as a hang.
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$scratch" "$here/corpus/$name"
done
