#!/bin/sh
# The program that make screenshots captures draws the same main menu in
# every run, its decoration included, while vrt itself draws a new one each
# time (which shows that the comparison tells two menus apart).
# usage: screenshot-test.sh SOURCE_DIR SCREENSHOT_PROGRAM VRT (absolute paths)
set -eu
source=$1
screenshot=$2
vrt=$3
work=$(mktemp -d)
socket=vrt-screenshot-test-$$
# A program that ends leaves its last screen in the window, for the message.
printf 'set -g default-terminal screen-256color\nset -g remain-on-exit on\n' >"$work/tmux.conf"
run_tmux() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
    run_tmux kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}
command -v tmux >/dev/null || fail "tmux is missing; apt-get install tmux"

# menu PROGRAM NAME: PROGRAM on a fresh copy of the examples in an 80 x 25
# window; once the main menu is up and a moment has passed, the screen with
# its colours goes to $work/NAME, its text alone to $work/NAME.text.
menu() {
    mkdir "$work/$2.db"
    cp "$source"/examples/*.VRT "$source"/examples/*.@#@ "$source"/examples/vRT.dbs "$work/$2.db/"
    run_tmux new-session -d -s menu -x 80 -y 25 -c "$work/$2.db" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "exec '$1'"
    for _ in $(seq 100); do
        run_tmux capture-pane -p -t menu >"$work/$2.text"
        grep -q 'Press a number' "$work/$2.text" && break
        sleep 0.05
    done
    grep -q 'Press a number' "$work/$2.text" || fail "$1 shows no main menu: $(cat "$work/$2.text")"
    sleep 0.5
    run_tmux capture-pane -p -e -t menu >"$work/$2"
    run_tmux capture-pane -p -t menu >"$work/$2.text"
    run_tmux kill-session -t menu
}

menu "$screenshot" first
menu "$screenshot" second
cmp -s "$work/first" "$work/second" || fail "two runs of $screenshot drew different menus:
$(diff "$work/first.text" "$work/second.text" | head -n 20)"
# The decoration is there: the top row, all band, is mostly drawn on.
drawn=$(head -n 1 "$work/first.text" | tr -d ' \n' | wc -m)
[ "$drawn" -ge 20 ] || fail "the menu's top row holds only $drawn characters: $(head -n 1 "$work/first.text")"

menu "$vrt" third
menu "$vrt" fourth
! cmp -s "$work/third" "$work/fourth" || fail "two runs of $vrt drew the same menu, so the comparison proves nothing"
