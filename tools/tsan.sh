#!/usr/bin/env bash
# Builds the core library and the suites that run its threads (TALLOWMERE_THREADED_CORE_TESTS
# in tests/CMakeLists.txt) with ThreadSanitizer into build-tsan/ and runs them there; any data
# race fails it. Part of CI; also useful by hand after touching the sweep's threads.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"
dir=$TALLOWMERE_ROOT/build-tsan

tallowmere_install_packages || exit 1
# GCC's flow warnings misfire on instrumented code; the ordinary build checks the warnings.
export TALLOWMERE_WERROR=0
# -O1 and line tables only, as for the other sanitizer run.
tallowmere_configure "$dir" -DTALLOWMERE_SANITIZE=thread -DTALLOWMERE_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" &&
  cmake --build "$dir" --parallel "$(nproc)" --target tallowmere_threaded_tests || exit 1
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# ThreadSanitizer cannot map its shadow memory under the high address randomisation of newer
# kernels; without randomisation it always can.
run=("$dir/bin/tallowmere_threaded_tests" --gtest_brief=1)
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R "${run[@]}")
fi
"${run[@]}"
