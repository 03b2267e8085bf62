#!/bin/sh
# The Debian package holds the two programs, stripped, their manual pages
# compressed as Debian's policy asks, the README (where the information window
# says it is), the copyright, the changelog for the package's version, the
# examples under /usr/share/doc/vrt/examples and lintian's overrides, and
# nothing else; it depends on the package of every library the program links.
# usage: package-test.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    fail "cpack failed"
}
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single package: $*"
deb=$1

got=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sort)
want=$({
    printf '%s\n' ./usr/ ./usr/bin/ ./usr/bin/vrt ./usr/bin/vrt-data ./usr/share/ ./usr/share/man/ ./usr/share/man/man1/ \
        ./usr/share/man/man1/vrt.1.gz ./usr/share/man/man1/vrt-data.1.gz ./usr/share/doc/ ./usr/share/doc/vrt/ \
        ./usr/share/doc/vrt/README.md ./usr/share/doc/vrt/copyright ./usr/share/doc/vrt/changelog.Debian.gz \
        ./usr/share/lintian/ ./usr/share/lintian/overrides/ ./usr/share/lintian/overrides/vrt ./usr/share/doc/vrt/examples/
    for file in "$source"/examples/*; do printf './usr/share/doc/vrt/examples/%s\n' "${file##*/}"; done
} | sort)
[ "$got" = "$want" ] || fail "the package holds
$got
instead of
$want"

dpkg-deb -x "$deb" "$work/x"
for file in "$source"/examples/*; do
    cmp "$file" "$work/x/usr/share/doc/vrt/examples/${file##*/}" || fail "the packaged ${file##*/} differs"
done
# Compressed with gzip -9n: the most it compresses, and no file name or time
# stored, so that the bytes are the same in every build.
for case in vrt.1:usr/share/man/man1/vrt.1.gz vrt-data.1:usr/share/man/man1/vrt-data.1.gz \
    tools/debian/changelog:usr/share/doc/vrt/changelog.Debian.gz; do
    gzip -9n -c "$source/${case%%:*}" >"$work/want.gz"
    cmp "$work/want.gz" "$work/x/${case#*:}" || fail "/${case#*:} is not ${case%%:*} as gzip -9n compresses it"
done
cmp "$source/README.md" "$work/x/usr/share/doc/vrt/README.md" || fail "the packaged README.md differs"
cmp "$source/tools/debian/copyright" "$work/x/usr/share/doc/vrt/copyright" || fail "the packaged copyright differs"
version=$(dpkg-deb -f "$deb" Version)
top=$(gzip -dc "$work/x/usr/share/doc/vrt/changelog.Debian.gz" | head -n 1)
case $top in "vrt ($version) "*) ;; *) fail "the changelog starts with \"$top\", not with version $version" ;; esac
for program in vrt vrt-data; do
    file -b "$work/x/usr/bin/$program" | grep -q ', stripped' || fail "the packaged $program is not stripped: $(file -b "$work/x/usr/bin/$program")"
done
# The information window sends the reader to the README where the package puts it.
readme=/usr/share/doc/vrt/README.md
grep -aq "$readme" "$work/x/usr/bin/vrt" || fail "the information window does not name $readme"
"$work/x/usr/bin/vrt-data" --version | grep -q '^vrt-data ' || fail "the packaged vrt-data does not run"
"$work/x/usr/bin/vrt" --version | grep -q '^vrt ' || fail "the packaged program does not run"

# Every library the program links comes from a package it depends on.
depends=$(dpkg-deb -f "$deb" Depends)
printf '%s\n' "$depends" | grep -q 'libncursesw6' || fail "the package does not depend on libncursesw6: $depends"
# ldd prints "name => path (address)", the loader as "path (address)", and
# with two programs the name of each before its libraries, as "path:".
libraries=$(ldd "$work/x/usr/bin/vrt" "$work/x/usr/bin/vrt-data" | awk '$2 == "=>" { print $3 } $1 ~ /^\// && $1 !~ /:$/ { print $1 }')
[ -n "$libraries" ] || fail "ldd found no library"
for path in $libraries; do
    # dpkg knows a library by the path its package installs it at, which on
    # a merged /usr may be the other spelling.
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null) ||
        fail "no installed package holds $path"
    package=${owner%%:*}
    printf '%s\n' "$depends" | tr ',' '\n' | grep -Eq "^ *$package( |\$)" ||
        fail "$path is in $package, which the package does not depend on ($depends)"
done
