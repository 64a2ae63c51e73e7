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
# Quiet when all goes well; the compiler's own messages when it does not.
log=$(mktemp)
if ! { tallowmere_configure "$build" &&
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; the messages above say why." >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
bin="$build/bin"
if [ -x "$bin/tallowmere" ]; then
  exec "$bin/tallowmere" "$@"
fi
circuit=${1:-$TALLOWMERE_ROOT/examples/rc-lowpass.nwd}
echo "The window is not built yet; computing $circuit with tallowmere-cli instead." >&2
exec "$bin/tallowmere-cli" csv "$circuit"
