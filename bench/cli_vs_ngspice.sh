#!/usr/bin/env bash
# tallowmere-cli csv against ngspice on the same worst-case circuit (25 nodes, 50 components,
# 20 variants), each as a whole process and run alternately so that both see the same load.
# Prints the median wall-clock time of each and how many times faster tallowmere-cli is.
#   bench/cli_vs_ngspice.sh [path/to/tallowmere-cli] [runs]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cli=${1:-$here/../build/bin/tallowmere-cli}
runs=${2:-40}
circuit=$here/worst-case.nwd
command -v ngspice >/dev/null || { echo "ngspice is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" netlist "$circuit" -o "$work/w.cir"

# Microseconds from bash's own clock: no process is started to read it.
now() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }

ours=() theirs=()
for ((i = 0; i < runs + 2; i++)); do
  t0=$(now)
  "$cli" csv "$circuit" -o "$work/w.csv"
  t1=$(now)
  ngspice -b -r "$work/w.raw" "$work/w.cir" >/dev/null 2>&1
  t2=$(now)
  # The first two rounds warm the caches.
  if ((i >= 2)); then
    ours+=($((t1 - t0)))
    theirs+=($((t2 - t1)))
  fi
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
a=$(median "${ours[@]}")
b=$(median "${theirs[@]}")
awk -v a="$a" -v b="$b" -v n="$runs" 'BEGIN {
  printf "tallowmere-cli csv   %7.1f ms (median of %d)\n", a / 1000, n
  printf "ngspice -b -r        %7.1f ms\n", b / 1000
  printf "ratio                %7.2f (ngspice / tallowmere-cli)\n", b / a
}'
