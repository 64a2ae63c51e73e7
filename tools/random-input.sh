#!/usr/bin/env bash
# Random keys and clicks on the window of the sanitizer build (build-asan/, as tools/sanitize.sh
# leaves it) under Xvfb, with a fixed seed: a minute of them on an example circuit, after which
# the window must still be there, quit through its "Circuit" menu with exit status 0, and
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer must have found nothing.
#
#   tools/random-input.sh [SECONDS [SEED]]      (60 s and seed 2024 unless given;
#                                                 TALLOWMERE_RANDOM_SECONDS sets the time too)
#
# What it sends never opens another program or a file dialog: clicks stay below the menu bar
# and right of the tool bar, and the keys are those of fields, lists, the diagram and the
# component dialogs (no F1, F2, F3, menus, Ctrl+N/O/S/E/P/M/Q). The program runs with a home,
# configuration, data and runtime folder of its own; as root it runs as nobody, so that it could
# not write anywhere else even if a dialog of files came up, and such a dialog is closed at once.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-${TALLOWMERE_RANDOM_SECONDS:-60}}
seed=${2:-2024}
app=$root/build-asan/bin/tallowmere
example=$root/examples/sallen-key-lowpass.nwd

fail() {
  echo "random-input: $*" >&2
  exit 1
}
[ -x "$app" ] || fail "$app is missing: tools/sanitize.sh builds it"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh lists the packages)"
done

tmp=$(mktemp -d)
xvfb=
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# The server picks a display that is free; others may run their own at the same time.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(head -1 "$tmp/display")"

home=$tmp/home
mkdir -p "$home/Documents" "$home/.config" "$home/.local/share" "$home/.cache" \
  "$home/.local/state" "$tmp/run" "$tmp/tmp" "$tmp/logs"
chmod 700 "$tmp/run"
cp "$example" "$home/Documents/"
circuit=$home/Documents/$(basename "$example")
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$tmp"
  chmod 755 "$tmp"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# No session bus: no portal or other program is asked for anything.
env -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER \
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
  XDG_DOCUMENTS_DIR="$home/Documents" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp/tmp" \
  QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= LANGUAGE= LC_ALL=C.UTF-8 \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:log_path=$tmp/logs/asan" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$tmp/logs/ubsan" \
  LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
  "${as[@]}" "$app" -lang:en "$circuit" >"$tmp/logs/app.out" 2>&1 &
pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name 'Calculation of' |
  head -1)
[ -n "$window" ] || fail "no window appeared: $(cat "$tmp/logs/app.out")"
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$((X + 60)) top=$((Y + 30)) width=$((WIDTH - 60)) height=$((HEIGHT - 30))

# Keys of fields, lists, the diagram and the component dialogs; nothing that opens a file or
# another program.
keys=(a e k m n p u x 0 1 2 3 4 5 6 7 8 9 period comma minus space Tab shift+Tab Return Escape
  Up Down Left Right Home End Prior Next BackSpace Delete F5 alt+Up alt+Down ctrl+alt+Up
  ctrl+alt+Down ctrl+z ctrl+y ctrl+shift+z ctrl+c ctrl+a shift+Left shift+Right)
texts=(1k 4.7n 22u 0 1e3 10M 3,3 abc 1e400 1e-400 100k 0.5)

# Dialogs of files or printers are closed as soon as they show.
close_file_dialogs() {
  local w name
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null)
    case $name in
      "Load circuit" | "Save circuit" | "Export"* | "Save measurements" | "Print"*)
        eval "$(xdotool getwindowgeometry --shell "$w")"
        xdotool mousemove $((X + 20)) $((Y + 20)) key Escape
        echo "random-input: closed \"$name\"" >&2
        ;;
    esac
  done
}

RANDOM=$seed
actions=0
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  kill -0 "$pid" 2>/dev/null || break
  x=$((left + RANDOM % width)) y=$((top + RANDOM % height))
  r=$((RANDOM % 100))
  if ((r < 40)); then
    xdotool mousemove "$x" "$y" key --delay 10 "${keys[RANDOM % ${#keys[@]}]}"
  elif ((r < 45)); then
    xdotool mousemove "$x" "$y" type --delay 10 "${texts[RANDOM % ${#texts[@]}]}"
  elif ((r < 70)); then
    xdotool mousemove "$x" "$y" click 1
  elif ((r < 76)); then
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 60 1
  elif ((r < 82)); then
    xdotool mousemove "$x" "$y" click 3
  elif ((r < 94)); then
    xdotool mousemove "$x" "$y" click $((4 + RANDOM % 2))
  else
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((left + RANDOM % width)) \
      $((top + RANDOM % height)) mouseup 1
  fi
  ((++actions % 5 == 0)) && close_file_dialogs
  sleep 0.02
done
kill -0 "$pid" 2>/dev/null || fail "the window died after $actions actions: $(tail -40 "$tmp/logs/app.out")"
echo "random-input: $actions actions in $seconds s with seed $seed, the window is alive"

# Every other window is closed with Escape (a "No" or "Cancel" in a question), then the window
# quits through its menu, answering "Save circuit?" with No through its mnemonic (Esc there
# cancels the quit).
escape_others() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
    [ "$w" = "$window" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5)) key Escape
  done
}
answer_no() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Tallowmere$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5)) key n
  done
}
for _ in $(seq 10); do
  escape_others
  sleep 0.3
done
for _ in $(seq 5); do
  kill -0 "$pid" 2>/dev/null || break
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 5)) key Escape
  xdotool mousemove $((X + 27)) $((Y + 8)) click 1
  sleep 0.5
  xdotool key q
  sleep 1
  answer_no
  sleep 0.5
  escape_others
  for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the window did not quit through its menu: $(tail -20 "$tmp/logs/app.out")"
fi
wait "$pid"
status=$?
pid=
failed=0
if [ "$status" -ne 0 ]; then
  echo "random-input: the window ended with exit status $status" >&2
  failed=1
fi
if grep -l -E 'Sanitizer|runtime error' "$tmp"/logs/* >/dev/null 2>&1; then
  echo "random-input: the sanitizers reported:" >&2
  grep -h -A30 -E 'ERROR: |runtime error' "$tmp"/logs/* | head -80 >&2
  failed=1
fi
((failed == 0)) || exit 1
echo "random-input: the window quit through its menu with exit status 0; the sanitizers found nothing"
