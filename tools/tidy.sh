#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy: bugprone, performance, clang-analyzer) over the
# program's own sources in src/ and cli/ and their headers; any finding fails it. The
# compile commands come from a clang configuration in build-tidy/.
#   tools/tidy.sh [FILE_REGEX]   (default: every .cpp under src/ and cli/)
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"
dir=$TALLOWMERE_ROOT/build-tidy
files=${1:-$TALLOWMERE_ROOT/(src|cli)/.*\.cpp\$}

tallowmere_install_packages || exit 1
# Only the generated moc sources are built; the rest is analysed, not compiled.
CXX=clang++ CC=clang tallowmere_configure "$dir" -DTALLOWMERE_BUILD_TESTS=OFF \
  -DTALLOWMERE_BUILD_BENCHMARKS=OFF >/dev/null &&
  cmake --build "$dir" --target tallowmere_core_autogen tallowmere_qt_autogen \
    tallowmere_ui_autogen tallowmere-cli_autogen >/dev/null || exit 1
log=$dir/tidy.log
run-clang-tidy -p "$dir" -j "$(nproc)" -quiet \
  -header-filter="^$TALLOWMERE_ROOT/(src|cli)/" "$files" >"$log" 2>&1
status=$?
# Each finding once, without the progress lines and colours.
sed -i -E 's/\x1b\[[0-9;]*m//g' "$log"
grep -E ': (warning|error): ' "$log" | sort -u
if [ $status -ne 0 ] || grep -qE ': (warning|error): ' "$log"; then
  echo "tidy: findings above (full output in $log)" >&2
  exit 1
fi
echo "tidy: no findings"
