#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs the whole test suite.
# With CI=true (or TALLOWMERE_WERROR=1) warnings are errors for this configure run only.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"

tallowmere_install_packages || exit 1
opts=(-DTALLOWMERE_BUILD_TESTS=ON -DTALLOWMERE_BUILD_BENCHMARKS=ON)
# CI reads no debugging information: line tables (for a stack trace) compile a quarter faster.
# Elsewhere CMake's own flags come back.
if [ "${CI:-}" = true ]; then
  opts+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
else
  opts+=(-UCMAKE_CXX_FLAGS_RELWITHDEBINFO)
fi
tallowmere_build "$TALLOWMERE_ROOT/build" "${opts[@]}" || exit 1
cd "$TALLOWMERE_ROOT/build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600
