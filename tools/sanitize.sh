#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and
# runs the whole test suite there. Part of CI; also useful by hand after touching memory code.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"

tallowmere_install_packages || exit 1
# GCC's flow warnings misfire on instrumented code; the ordinary build checks the warnings.
export TALLOWMERE_WERROR=0
# -O1 and line tables only: the usual choice for sanitizer runs, and a shorter build.
tallowmere_build "$TALLOWMERE_ROOT/build-asan" -DTALLOWMERE_SANITIZE=address,undefined \
  -DTALLOWMERE_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$TALLOWMERE_ROOT/tools/lsan.supp}
cd "$TALLOWMERE_ROOT/build-asan" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900
