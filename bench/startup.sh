#!/usr/bin/env bash
# Start of the program to its first painted diagram, with an example on the command line,
# on an X server (default: a private Xvfb on display :91). Prints the median of the runs.
#   bench/startup.sh [circuit.nwd] [runs] [display]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
circuit=${1:-$root/examples/variable-resistor.nwd}
runs=${2:-11}
display=${3:-:91}
program=$root/build/bin/tallowmere
[ -x "$program" ] || { echo "build the program first: cmake --build build" >&2; exit 1; }

xvfb=""
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
  xvfb=$!
  trap '[ -n "$xvfb" ] && kill "$xvfb"' EXIT
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi

# The program writes its settings at the end: into a folder of its own, never the user's.
config=$(mktemp -d)
trap '[ -n "$xvfb" ] && kill "$xvfb"; rm -rf "$config"' EXIT

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  DISPLAY=$display XDG_CONFIG_HOME=$config TALLOWMERE_QUIT_AFTER_PAINT=1 "$program" "$circuit" \
    >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first painted diagram: median ${sorted[$((runs / 2))]} ms" \
  "(min ${sorted[0]}, max ${sorted[$((runs - 1))]}, $runs runs)"
