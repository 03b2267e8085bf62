#!/bin/sh
# make run builds only what it starts, not the test programs: each build
# command in its recipe names its targets, and none of the commands those
# targets need compiles or links a test. It starts the program just built.
# usage: run-test.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1
build=$2
# Not a part of the make that runs the tests, if one does.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# The recipe as make would run it, run by nobody.
recipe=$(make -n --no-print-directory -C "$source" BUILD="$build" run) || fail "make -n run failed"
builds=$(printf '%s\n' "$recipe" | grep '^cmake --build ') || fail "make run builds nothing:
$recipe"
# The targets of each: those after --target, or all when none is named.
targets=$(printf '%s\n' "$builds" | awk '{
    named = ""
    for (i = 1; i <= NF; i++)
        if ($i == "--target" || $i == "-t")
            while (i < NF && $(i + 1) !~ /^-/) named = named " " $(++i)
    print (named == "" ? "all" : named)
}' | tr '\n' ' ')
# Every command those targets need, whether or not it is up to date now.
commands=$(ninja -C "$build" -t commands $targets) || fail "ninja knows no target among $targets"
printf '%s\n' "$commands" | grep -Eq -- "-o vrt( |\$)" || fail "make run does not link vrt (it builds $targets)"
tests=$(printf '%s\n' "$commands" | grep -Eo '[A-Za-z0-9_]+_tests|gtest' | sort -u)
[ -z "$tests" ] || fail "make run builds $targets, which needs" $tests
printf '%s\n' "$recipe" | grep -qF "\"$build/vrt\"" || fail "make run does not start $build/vrt:
$recipe"
