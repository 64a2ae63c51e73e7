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
exec "$build/bin/tallowmere" "$@"
