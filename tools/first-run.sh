#!/bin/sh
# usage: first-run.sh EXAMPLES DATABASES
# Makes the directory that `make run` starts vrt in, the first time only: a
# copy of the example databases with their pointer file, so that the first
# start opens a filled database. A DATABASES that exists is left as it is.
# The copy is made beside it and renamed into place when complete, so that
# a run broken off half-way leaves no half-filled directory behind.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 EXAMPLES DATABASES" >&2; exit 2; }
examples=$1
target=$2
[ -e "$target" ] && exit 0
partial=$target.partial.$$
trap 'rm -rf "$partial"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$partial"
cp "$examples"/*.VRT "$examples"/*.@#@ "$examples"/vRT.dbs "$partial"/
mv "$partial" "$target"
trap - EXIT
