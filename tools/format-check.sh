#!/usr/bin/env bash
# Fails naming every tracked C++ file that clang-format (with the repository's .clang-format)
# would change. Fix them with: clang-format -i FILE...
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | sort -u)
if ((${#files[@]} == 0)); then
  echo "format-check: no sources found" >&2
  exit 1
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
  echo "format-check: not formatted with clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files formatted"
