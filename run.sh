#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
# Until the window exists this computes a circuit with the command-line tool and
# prints the result table: ./run.sh [circuit.nwd]
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"

tallowmere_install_packages || exit 1
# Same build folder and options as test.sh, but only what is run here gets built.
build="$TALLOWMERE_ROOT/build"
targets=(tallowmere-cli tallowmere_catalogs)
[ -f "$TALLOWMERE_ROOT/app/CMakeLists.txt" ] && targets+=(tallowmere)
tallowmere_configure "$build" >/dev/null &&
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null || exit 1
bin="$build/bin"
if [ -x "$bin/tallowmere" ]; then
  exec "$bin/tallowmere" "$@"
fi
circuit=${1:-$TALLOWMERE_ROOT/examples/rc-lowpass.nwd}
echo "The window is not built yet; computing $circuit with tallowmere-cli instead." >&2
exec "$bin/tallowmere-cli" csv "$circuit"
