#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy: bugprone, performance, clang-analyzer) over the
# program's own sources in src/ and cli/ and their headers; any finding fails it. The
# compile commands come from a clang configuration in build-tidy/.
#   tools/tidy.sh               every .cpp that a change since the commit in tools/tidied-commit
#                               can reach: changed, or including a changed header on any path
#   tools/tidy.sh --all         every .cpp under src/ and cli/
#   tools/tidy.sh FILE_REGEX    the .cpp files whose full path matches
#   --record (with the first two): on no finding in a clean tree HEAD goes into
#                               tools/tidied-commit (commit that file)
# Without a usable record (missing, not an ancestor of HEAD, as in a shallow clone), or when
# .clang-tidy, this script, tools/setup.sh or the top CMakeLists.txt changed since, every
# file is checked.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"
dir=$TALLOWMERE_ROOT/build-tidy
record_file=$TALLOWMERE_ROOT/tools/tidied-commit
all_files="$TALLOWMERE_ROOT/(src|cli)/.*\.cpp\$"

all=false
record=false
files=
for arg in "$@"; do
  case $arg in
  --all) all=true ;;
  --record) record=true ;;
  *) files=$arg ;;
  esac
done
if $record && [ -n "$files" ]; then
  echo "tidy: --record does not go with a file regex" >&2
  exit 2
fi

# The name a file is included by: relative to src/, or bare in cli/.
include_name() {
  case $1 in
  src/*) echo "${1#src/}" ;;
  cli/*) echo "${1#cli/}" ;;
  esac
}

# The .cpp files under src/ and cli/ among the given files and those that include one of them,
# directly or through other headers.
reached_sources() {
  local -A seen=()
  local queue=("$@") f name includer
  while ((${#queue[@]})); do
    f=${queue[0]}
    queue=("${queue[@]:1}")
    [ -n "${seen[$f]:-}" ] && continue
    seen[$f]=1
    case $f in
    src/*.cpp | cli/*.cpp) [ -f "$f" ] && echo "$f" ;;
    src/*.h | cli/*.h)
      name=$(include_name "$f")
      while IFS= read -r includer; do
        queue+=("$includer")
      done < <(grep -rlF --include='*.cpp' --include='*.h' "#include \"$name\"" src cli)
      ;;
    esac
  done | sort -u
}

# The regex of the files to check since the record, or the whole tree; empty when nothing
# that tidy sees has changed.
changed_files_regex() {
  local base changed=() sources=() f
  base=$(sed -n 's/^\([0-9a-f]\{40\}\)$/\1/p' "$record_file" 2>/dev/null | head -1)
  if [ -z "$base" ] || ! git merge-base --is-ancestor "$base" HEAD 2>/dev/null; then
    echo "tidy: no tidied commit of this history recorded; checking every file" >&2
    echo "$all_files"
    return
  fi
  mapfile -t changed < <({
    git diff --name-only "$base" --
    git ls-files --others --exclude-standard
  } | sort -u)
  for f in "${changed[@]}"; do
    case $f in
    .clang-tidy | tools/tidy.sh | tools/setup.sh | CMakeLists.txt)
      echo "tidy: $f changed since ${base:0:12}; checking every file" >&2
      echo "$all_files"
      return
      ;;
    esac
  done
  ((${#changed[@]})) && mapfile -t sources < <(reached_sources "${changed[@]}")
  ((${#sources[@]})) || return 0
  echo "tidy: ${#sources[@]} files reached by the change since ${base:0:12}" >&2
  local regex
  regex=$(printf '%s\n' "${sources[@]}" | sed 's/[.+]/\\&/g' | paste -sd '|')
  echo "^$TALLOWMERE_ROOT/($regex)\$"
}

record_head() {
  if [ -n "$(git status --porcelain)" ]; then
    echo "tidy: the tree has uncommitted changes; nothing recorded" >&2
    exit 1
  fi
  {
    echo "# The last commit in which tools/tidy.sh found nothing, over every file or over all"
    echo "# that changed since the commit recorded before; tools/tidy.sh checks what changed"
    echo "# since. Renewed by \"tools/tidy.sh --record\"."
    git rev-parse HEAD
  } >"$record_file"
  echo "tidy: recorded $(git rev-parse HEAD) in tools/tidied-commit; commit it"
}
cd "$TALLOWMERE_ROOT" || exit 1
if $all; then
  files=$all_files
elif [ -z "$files" ]; then
  files=$(changed_files_regex)
  if [ -z "$files" ]; then
    echo "tidy: no source changed since the tidied commit; no findings"
    $record && record_head
    exit 0
  fi
fi

tallowmere_install_packages || exit 1
# The compile commands are all it needs: nothing is built, since no source includes what moc
# generates (moc's output is compiled on its own, and not checked).
CXX=clang++ CC=clang tallowmere_configure "$dir" -DTALLOWMERE_BUILD_TESTS=OFF \
  -DTALLOWMERE_BUILD_BENCHMARKS=OFF >/dev/null || exit 1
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
if $record; then
  record_head
fi
