#!/usr/bin/env bash
# Takes the pictures of the help and the docs from the real window under Xvfb, in English and
# German, so that they can be made again whenever the window changes.
#   tools/help-pictures.sh [BUILD_DIR] [OUT_DIR]     (defaults: build, docs/images)
# Needs Xvfb, xdotool and imagemagick (tools/setup.sh lists them). Without a window manager
# the keyboard follows the pointer, so every key is sent with the pointer over the window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mkdir -p "${2:-$root/docs/images}" && cd "${2:-$root/docs/images}" && pwd)
app=$build/bin/tallowmere
[ -x "$app" ] || { echo "help-pictures: no $app; build first" >&2; exit 2; }
for tool in Xvfb xdotool import convert; do
  command -v $tool >/dev/null || { echo "help-pictures: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first free number from 90 on.
display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A circuit file from examples/ in the work folder, with KEY=VALUE lines added to a section.
circuit() { # NAME SOURCE [SECTION KEY=VALUE]...
  local file=$work/$1
  cp "$root/examples/$2" "$file"
  shift 2
  while [ $# -ge 2 ]; do
    sed -i "/^\[$1\]/a $2" "$file"
    shift 2
  done
  echo "$file"
}

# The Sallen-Key low pass with R2 (its second part) variable and the map of poles and zeros in
# the lower panel.
poles_circuit() {
  local file
  file=$(circuit sallen-key-lowpass.nwd sallen-key-lowpass.nwd Phase LowerPanel=2 Tolerance ShowBand=0)
  sed -i 's/^Index=0$/Index=2/; s/^Count=0$/Count=2\nValue01=4.7000E3\nValue02=22.000E3/' "$file"
  echo "$file"
}

# Starts the program in LANG on FILE, its window at the top left in WxH; every start has a
# settings folder of its own, so that nothing of an earlier start shows.
start() { # LANG FILE W H
  local config=$work/config-$RANDOM
  mkdir -p "$config"
  # A German user's numbers have the decimal comma.
  local numbers=C.UTF-8
  [ "$1" = de ] && numbers=de_DE.UTF-8
  LC_NUMERIC=$numbers XDG_CONFIG_HOME=$config HOME=$work "$app" "-lang:$1" "$2" \
    >"$work/app.log" 2>&1 &
  app_pid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name 'Tallowmere' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "help-pictures: the window did not open" >&2; cat "$work/app.log" >&2; exit 1; }
  xdotool windowmove "$window" 0 0 windowsize "$window" "$3" "$4" windowfocus "$window"
  settle 1.5
}
stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}
settle() { sleep "${1:-0.7}"; }
# Pointer to X,Y of the screen (the window is at 0,0).
point() { xdotool mousemove "$1" "$2"; settle 0.3; }
click() { point "$1" "$2"; xdotool click 1; settle; }
keys() { xdotool key --delay 120 "$@"; settle; }
shot() { # NAME W H
  import -window root -crop "$2x$3+0+0" +repage "$out/$1"
  echo "help-pictures: $out/$1"
}

# The main window with a family of curves, in English; in German with the read-out.
start en "$(circuit variable-resistor.nwd variable-resistor.nwd)" 1200 800
shot window.png 1200 800
stop
start de "$(circuit rc-family.nwd rc-family.nwd)" 1000 760
point 330 200
shot window-de.png 1000 760
stop

# The read-out: the pointer over the amplitude panel, two markers pinned.
start en "$(circuit variable-resistor.nwd variable-resistor.nwd)" 1000 720
click 330 260
click 470 300
point 420 280
shot readout.png 1000 720
stop

# Tuning: R2 of the Sallen-Key low pass three steps up; the curves of before stay faint.
start en "$(circuit sallen-key-lowpass.nwd sallen-key-lowpass.nwd Tolerance ShowBand=0)" 1000 720
click 650 139
point 800 560
keys alt+Up alt+Up alt+Up
shot tuning.png 1000 720
stop

# The band with the read-out over the main window and the measurements window below it.
start en "$(circuit sallen-key-lowpass.nwd sallen-key-lowpass.nwd)" 1280 520
settle 4
point 600 200
keys ctrl+m
settle 2
measurements=$(xdotool search --onlyvisible --name '^(Measurements|Messwerte)$' | head -1)
xdotool windowmove "$measurements" 0 540 windowsize "$measurements" 1280 360
settle
xdotool windowfocus "$window"
click 560 150
point 520 170
shot band-readout.png 1280 900
stop

# The map of poles and zeros, in both languages.
start en "$(poles_circuit)" 853 600
point 238 376
shot poles.png 853 600
stop
start de "$(poles_circuit)" 853 600
point 238 376
shot poles-de.png 853 600
stop
