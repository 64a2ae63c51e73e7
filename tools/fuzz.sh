#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each of them for a bounded
# time, all at once: tools/fuzz.sh [SECONDS]   (default 60 s of a core for each target)
# Inputs that crash are kept in build-fuzz/findings/<target>/; copy them into
# fuzz/corpus/<target>/ so that the regression tests replay them from then on.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"
seconds=${1:-60}
dir=$TALLOWMERE_ROOT/build-fuzz

tallowmere_install_packages || exit 1
# Line tables are all a finding's stack trace needs, and compile a quarter faster.
CXX=clang++ CC=clang tallowmere_configure "$dir" -DTALLOWMERE_BUILD_FUZZERS=ON \
  -DTALLOWMERE_BUILD_TESTS=OFF -DTALLOWMERE_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" &&
  cmake --build "$dir" --target tallowmere_fuzzers --parallel "$(nproc)" || exit 1

targets=()
for exe in "$dir"/bin/fuzz_*; do
  [ -x "$exe" ] && targets+=("$exe")
done
if ((${#targets[@]} == 0)); then
  echo "No fuzz targets were built" >&2
  exit 1
fi

# All of them at once. Where there are fewer cores than targets they share the cores, and
# each runs longer so that it still gets SECONDS of a core: 30 s each is 45 s for three
# targets on two cores.
cores=$(nproc)
((cores < ${#targets[@]})) || cores=${#targets[@]}
wall=$(((seconds * ${#targets[@]} + cores - 1) / cores))
pids=()
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  work=$dir/corpus/$name
  findings=$dir/findings/$name
  mkdir -p "$work" "$findings"
  seeds=$TALLOWMERE_ROOT/fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  dict=$TALLOWMERE_ROOT/fuzz/$name.dict
  [ -f "$dict" ] && dict_opt=(-dict="$dict") || dict_opt=()
  echo "Fuzzing $name for ${wall}s"
  (cd "$findings" && "$exe" -max_total_time="$wall" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict_opt[@]}" -artifact_prefix="$findings/" "$work" ${seeds:+"$seeds"} \
    >"$dir/$name.log" 2>&1) &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  name=$(basename "${targets[$i]}")
  if wait "${pids[$i]}"; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$dir/$name.log" | tail -1 |
      sed "s/^/$name: /"
  else
    echo "$name found a fault; its input is in $dir/findings/$name/" >&2
    tail -n 60 "$dir/$name.log" >&2
    status=1
  fi
done
exit $status
