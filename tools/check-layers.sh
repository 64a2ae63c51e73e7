#!/usr/bin/env bash
# The core library (src/analysis, src/env, src/persistence, src/plot) uses the standard library
# and QtCore only. Fails naming each include of a QtGui, QtWidgets, QtSvg or QtPrintSupport
# header (by module path or by class name) or of a qt/ or ui/ header in a core file.
#   tools/check-layers.sh SOURCE_ROOT QT_HEADER_ROOT
#   tools/check-layers.sh --self-test QT_HEADER_ROOT   (the check must catch a planted fault)
set -uo pipefail
core_folders=(analysis env persistence plot)
modules=(QtGui QtWidgets QtSvg QtSvgWidgets QtPrintSupport QtOpenGL QtOpenGLWidgets)

check() {
  local root=$1 qt=$2 m
  declare -A forbidden=()
  for m in "${modules[@]}"; do
    [ -d "$qt/$m" ] || continue
    while IFS= read -r name; do forbidden[$name]=$m; done < <(ls "$qt/$m")
  done
  if ((${#forbidden[@]} == 0)); then
    echo "check-layers: no Qt module headers under $qt" >&2
    return 2
  fi
  local status=0 file line header base
  local dirs=()
  for m in "${core_folders[@]}"; do [ -d "$root/src/$m" ] && dirs+=("$root/src/$m"); done
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$line")
      base=${header##*/}
      if [[ $header =~ ^(Qt[A-Za-z]+)/ ]] && [[ " ${modules[*]} " == *" ${BASH_REMATCH[1]} "* ]]; then
        echo "${file#"$root"/}: includes <$header> (${BASH_REMATCH[1]})"
        status=1
      elif [[ $header == qt/* || $header == ui/* ]]; then
        echo "${file#"$root"/}: includes \"$header\" (a layer above the core)"
        status=1
      elif [[ $header != */* && -n ${forbidden[$base]:-} ]]; then
        echo "${file#"$root"/}: includes <$header> (${forbidden[$base]})"
        status=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
  return $status
}

if [ "${1:-}" = --self-test ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/src/plot" "$tmp/src/env" "$tmp/src/analysis"
  printf '#include <QString>\n#include <vector>\n#include "env/decimal.h"\n' >"$tmp/src/env/fine.h"
  cases=('#include <QtGui/QPainter>' '#include <QWidget>' '# include "ui/msgdialogs.h"'
         '#include "qt/qpainter_canvas.h"' '#include <QSvgGenerator>')
  check "$tmp" "$2" >/dev/null || { echo "check-layers: a clean tree was refused" >&2; exit 1; }
  for c in "${cases[@]}"; do
    printf '%s\n' "$c" >"$tmp/src/plot/bad.cpp"
    if check "$tmp" "$2" >/dev/null; then
      echo "check-layers: not caught: $c" >&2
      exit 1
    fi
  done
  exit 0
fi
check "$1" "$2"
