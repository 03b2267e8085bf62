#!/bin/sh
# make install puts exactly the two programs, stripped, and their manual
# pages, compressed, under DESTDIR and PREFIX (by default /usr/local), and
# make uninstall with the same DESTDIR takes them away again.
# usage: install-test.sh SOURCE_DIR BUILD_DIR VERSION
set -eu
source=$1
build=$2
version=$3
work=$(mktemp -d)
manifest=$build/install_manifest.txt
# The build's install manifest belongs to the user's own make install: it is
# put back as it was.
if [ -e "$manifest" ]; then cp -p "$manifest" "$work/manifest"; fi
restore() {
    if [ -e "$work/manifest" ]; then mv "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap restore EXIT
trap 'exit 1' HUP INT TERM
# Not a part of the make that runs the tests, if one does.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}
files() { (cd "$1" && find . ! -type d | sort); }
run_make() {
    make -s -C "$source" BUILD="$build" DESTDIR="$root" "$@" >"$work/log" 2>&1 || {
        cat "$work/log" >&2
        fail "make $* failed"
    }
}

# Each case: the PREFIX given to make (none for the default), then where the
# files must go.
for case in ":/usr/local" "/opt/vrt-test:/opt/vrt-test"; do
    given=${case%%:*}
    prefix=${case#*:}
    root=$work/root
    rm -rf "$root"
    mkdir "$root"
    if [ -n "$given" ]; then set -- PREFIX="$given"; else set --; fi

    run_make install "$@"
    got=$(files "$root")
    want=$(printf '.%s\n' "$prefix/bin/vrt" "$prefix/bin/vrt-data" "$prefix/share/man/man1/vrt-data.1.gz" \
        "$prefix/share/man/man1/vrt.1.gz")
    [ "$got" = "$want" ] || fail "make install $* installed
$got
instead of
$want"
    program=$root$prefix/bin/vrt
    [ -x "$program" ] || fail "$program is not executable"
    for name in vrt vrt-data; do
        installed=$root$prefix/bin/$name
        file -b "$installed" | grep -q ', stripped' || fail "the installed $name is not stripped: $(file -b "$installed")"
        strip -o "$work/stripped" "$build/$name"
        cmp "$work/stripped" "$installed" || fail "the installed $name is not the one built, stripped"
        gzip -dc "$root$prefix/share/man/man1/$name.1.gz" | cmp "$source/$name.1" - || fail "the installed $name.1.gz differs"
    done
    "$root$prefix/bin/vrt-data" --version | grep -Eqx "vrt-data $version( \(.+\))?" ||
        fail "vrt-data --version says: $("$root$prefix/bin/vrt-data" --version)"
    "$program" --version | grep -Eqx "vrt $version( \(.+\))?" || fail "vrt --version says: $("$program" --version)"
    "$program" --help | grep -q 'vrt(1)' || fail "vrt --help does not name the manual page"

    run_make uninstall "$@"
    got=$(files "$root")
    [ -z "$got" ] || fail "make uninstall $* left
$got"
done
