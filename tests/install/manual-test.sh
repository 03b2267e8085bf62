#!/bin/sh
# The manual page formats without a single warning.
# usage: manual-test.sh PAGE
set -eu
page=$1
command -v man >/dev/null || { echo "FAIL: man is missing; apt-get install man-db groff-base" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out" "$out.err"' EXIT
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$out" 2>"$out.err" || { cat "$out.err" >&2; exit 1; }
if [ -s "$out.err" ]; then
    cat "$out.err" >&2
    echo "FAIL: $page has warnings" >&2
    exit 1
fi
grep -q '^NAME' "$out" || { echo "FAIL: $page formats to nothing" >&2; exit 1; }
