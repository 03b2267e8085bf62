#!/bin/sh
# The version header that every build writes: the project's version alone
# outside a git checkout (a release tarball, also one unpacked inside some
# other checkout), with the checkout's description inside one, and the file
# left untouched while its text stays the same, so that nothing is rebuilt.
# usage: version-test.sh VERSION_SCRIPT VERSION
set -eu
script=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}
header=$work/Version.h
# expect SOURCE_DIR TEXT: the header made for SOURCE_DIR holds TEXT
expect() {
    cmake -DSOURCE_DIR="$1" -DVERSION="$version" -DOUTPUT="$header" -P "$script" || fail "the script failed for $1"
    line=$(grep VRT_VERSION "$header")
    [ "$line" = "#define VRT_VERSION \"$2\"" ] || fail "for $1: $line, not \"$2\""
}

mkdir "$work/tarball"
expect "$work/tarball" "$version"
if command -v git >/dev/null; then
    repo=$work/repo
    mkdir -p "$repo/unpacked"
    git -C "$repo" init -q
    echo one >"$repo/file"
    git -C "$repo" add file
    git -C "$repo" -c user.name=test -c user.email=test@localhost commit -q -m one
    git -C "$repo" tag v9.1
    expect "$repo" "$version (v9.1)"
    expect "$repo/unpacked" "$version"
    echo two >"$repo/file"
    expect "$repo" "$version (v9.1-dirty)"
    touch -d '2000-01-01' "$header"
    before=$(stat -c %Y "$header")
    expect "$repo" "$version (v9.1-dirty)"
    [ "$(stat -c %Y "$header")" = "$before" ] || fail "an unchanged version rewrote the header"
fi
