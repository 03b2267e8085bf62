#!/usr/bin/env bash
# usage: screenshots.sh [BUILD]
# Makes docs/menu.png, docs/editor.png and docs/viewer.png: vrt as it looks in
# xterm, 80 x 25, run on a copy of the example databases under a virtual X
# server, driven by key presses and captured window by window; and
# docs/report.png: vrt-data's report of the availability example as headless
# Chromium shows it, its page file dated a fixed day. The same
# program gives the same files, byte for byte, and a picture that comes out
# as it was is not written again. Installs the Debian packages it needs when
# it may, otherwise names them. Only the X server and the xterm it starts are
# stopped at the end; the copy is removed.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
docs=docs

fail() { echo "screenshots: $*" >&2; exit 1; }

# --- packages ---------------------------------------------------------------
missing=()
need() {  # need <package> <test command...>
    local package=$1; shift
    "$@" >/dev/null 2>&1 || missing+=("$package")
}
need xvfb command -v Xvfb
need xterm command -v xterm
need xdotool command -v xdotool
need imagemagick command -v import
need x11-utils command -v xwininfo
need fonts-dejavu-core test -e /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
need fontconfig command -v fc-match
need chromium command -v chromium
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then apt=(apt-get)
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then apt=(sudo apt-get)
    else echo "screenshots: missing packages; install them with: sudo apt-get install ${missing[*]}" >&2; exit 1
    fi
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
        { "${apt[@]}" update >/dev/null 2>&1 &&
          "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1; } ||
        fail "could not install ${missing[*]}; install them with: apt-get install ${missing[*]}"
fi

# --- the program and a copy of the examples ----------------------------------
# vrt-screenshot is vrt on a clock of its own (tools/ScreenshotMain.cpp): the
# decoration and the blinking come out the same in every run.
{ make -s "$build/build.ninja" BUILD="$build" && cmake --build "$build" --target vrt_screenshot vrt_data_command >/dev/null; } ||
    fail "the build failed"
vrt=$(cd "$build" && pwd)/vrt-screenshot
data=$(cd "$build" && pwd)/vrt-data
[ -x "$vrt" ] || fail "no program at $vrt"
[ -x "$data" ] || fail "no program at $data"

work=$(mktemp -d "${TMPDIR:-/tmp}/vrt-screenshots.XXXXXX")
xvfb_pid=
xterm_pid=
cleanup() {
    local pid
    for pid in $xterm_pid $xvfb_pid; do
        if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

mkdir "$work/db"
cp examples/*.VRT examples/*.@#@ examples/vRT.dbs "$work/db/" || fail "could not copy examples/"

# --- the X server: the first free display, which it reports itself ----------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb reported no display"
export DISPLAY=:$(head -n 1 "$work/display")

# --- the terminal: xterm 80 x 25 in UTF-8, vrt inside ----------------------
# The shell in xterm writes the window's id, then becomes vrt.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 12 -u8 \
      -bg black -fg grey90 -bw 0 -b 2 +sb -tn xterm-256color -title vrt \
      -xrm 'XTerm*allowBoldFonts: true' \
      -e sh -c 'echo "$WINDOWID" >"$1.part" && mv "$1.part" "$1" && cd "$2" && exec "$3"' \
         sh "$work/window" "$work/db" "$vrt" >"$work/xterm.log" 2>&1 &
xterm_pid=$!
for _ in $(seq 100); do
    [ -s "$work/window" ] && break
    kill -0 "$xterm_pid" 2>/dev/null || fail "xterm did not start: $(tail -n 3 "$work/xterm.log")"
    sleep 0.05
done
[ -s "$work/window" ] || fail "xterm reported no window"
window=$(cat "$work/window")
xdotool windowfocus --sync "$window" || fail "could not give the xterm window the focus"
xdotool mousemove --window "$window" 10 10 || true

alive() { kill -0 "$xterm_pid" 2>/dev/null || fail "vrt or xterm ended early: $(tail -n 3 "$work/xterm.log")"; }

# press KEY...: one key at a time, with a pause for the redraw after each.
press() {
    local key
    for key in "$@"; do
        alive
        xdotool key --clearmodifiers "$key" || fail "xdotool could not send $key"
        sleep 0.35
    done
}

# keep NAME: $work/NAME.png as docs/NAME.png, checked for size and for not
# being one flat colour. The file holds no time or other metadata, so the
# same screen gives the same bytes, and a picture that has not changed is
# left as it was.
mkdir -p "$docs"
keep() {
    local out=$docs/$1.png
    local info
    info=$(convert "$work/$1.png" -format '%w %h %[fx:standard_deviation]' info:) ||
        fail "could not read $work/$1.png"
    set -- "$1" $info
    [ "$2" -ge 640 ] && [ "$3" -ge 350 ] || fail "$1: the capture is only $2 x $3 pixels"
    awk -v sd="$4" 'BEGIN { exit !(sd > 0.01) }' || fail "$1: the capture shows a blank window"
    if cmp -s "$work/$1.png" "$out"; then
        echo "unchanged: $out"
    else
        mv "$work/$1.png" "$out"
        echo "wrote $out ($2 x $3)"
    fi
}

# shot NAME: the whole xterm window, kept as docs/NAME.png.
shot() {
    alive
    import -window "$window" -strip -define png:exclude-chunks=date,time "$work/$1.png" 2>"$work/import.log" ||
        fail "could not capture $1: $(cat "$work/import.log")"
    keep "$1"
}

# --- the report: vrt-data report of AVAIL in headless Chromium --------------
# The page file's date and the time zone are fixed, so the facts line reads
# the same in every run; the cells that fewer than three people have free
# are outlined. The window holds the heat map and its legend. Chromium runs
# without its sandbox, which it refuses to use as root, in a profile of its
# own.
mkdir "$work/report"
cp examples/AVAIL.VRT examples/AVAIL.@#@ "$work/report/"
touch -d '2026-01-05 09:30 UTC' "$work/report/AVAIL.@#@"
(cd "$work/report" && TZ=UTC "$data" report AVAIL --min 3 -o "$work/report.html") || fail "vrt-data report failed"
chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars --user-data-dir="$work/profile" \
    --force-device-scale-factor=1 --window-size=750,360 --screenshot="$work/report.png" "file://$work/report.html" \
    >"$work/chromium.log" 2>&1 || fail "chromium could not take the report: $(tail -n 3 "$work/chromium.log")"
keep report

sleep 1.2                       # the first draw of the main menu
shot menu

press 2                         # EDIT DATABASE on the availability grid
sleep 0.8
press Right Right Right Down Down
sleep 0.5
shot editor
press Escape
sleep 0.8

press 3                         # VIEW DATABASE, two pages on
sleep 0.8
press Next Next
sleep 0.5
shot viewer
press Escape
sleep 0.8

press 4                         # EXIT: vrt ends, and xterm with it
for _ in $(seq 40); do
    kill -0 "$xterm_pid" 2>/dev/null || break
    sleep 0.05
done
