#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the program.
# Until the window exists this computes a circuit with the command-line tool and
# prints the result table: ./run.sh [circuit.nwd]
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"

tallowmere_install_packages || exit 1
tallowmere_build "$TALLOWMERE_ROOT/build" -DTALLOWMERE_BUILD_TESTS=OFF -DTALLOWMERE_BUILD_BENCHMARKS=OFF >/dev/null || exit 1
bin="$TALLOWMERE_ROOT/build/bin"
if [ -x "$bin/tallowmere" ]; then
  exec "$bin/tallowmere" "$@"
fi
circuit=${1:-$TALLOWMERE_ROOT/examples/rc-lowpass.nwd}
echo "The window is not built yet; computing $circuit with tallowmere-cli instead." >&2
exec "$bin/tallowmere-cli" csv "$circuit"
