#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
# ./run.sh [circuit.nwd] opens the window, with the circuit when one is named.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"

tallowmere_install_packages || exit 1
# Same build folder and options as test.sh, but only what is run here gets built.
build="$TALLOWMERE_ROOT/build"
targets=(tallowmere tallowmere_catalogs)
tallowmere_configure "$build" >/dev/null &&
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null || exit 1
exec "$build/bin/tallowmere" "$@"
