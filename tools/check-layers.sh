#!/usr/bin/env bash
# Keeps each layer to the libraries it may use. Fails naming each include that breaks a rule:
#   core (src/env, src/analysis, src/persistence, src/plot, src/calc): the standard library and
#     QtCore only; no graphical Qt module (by module path or by class name), no qt/ or ui/
#     header; inside the core each folder uses only those below it: env below analysis, below
#     persistence and plot (which do not use each other), below calc;
#   src/qt and cli/: no widgets (QtWidgets, QtPrintSupport and the other widget modules), no
#     ui/ header.
#   tools/check-layers.sh SOURCE_ROOT QT_HEADER_ROOT
#   tools/check-layers.sh --self-test QT_HEADER_ROOT   (the check must catch planted faults)
set -uo pipefail
gui_modules=(QtGui QtSvg QtOpenGL)
widget_modules=(QtWidgets QtSvgWidgets QtOpenGLWidgets QtPrintSupport)

# check_layer ROOT QT "FOLDERS" "MODULES" "LAYERS": files under ROOT/FOLDERS must include no
# header of MODULES and no header below the LAYERS folders.
check_layer() {
  local root=$1 qt=$2 m name
  local -a folders modules layers
  read -ra folders <<<"$3"
  read -ra modules <<<"$4"
  read -ra layers <<<"$5"
  declare -A forbidden=()
  for m in "${modules[@]}"; do
    [ -d "$qt/$m" ] || continue
    while IFS= read -r name; do forbidden[$name]=$m; done < <(ls "$qt/$m")
  done
  if ((${#forbidden[@]} == 0)); then
    echo "check-layers: no Qt module headers under $qt" >&2
    return 2
  fi
  local status=0 file line header base dirs=() d layer
  for d in "${folders[@]}"; do [ -d "$root/$d" ] && dirs+=("$root/$d"); done
  ((${#dirs[@]})) || return 0
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$line")
      # "../plot/x.h" from a sibling folder is plot/x.h.
      header=$(sed -E 's#^(\.\.?/)+##' <<<"$header")
      base=${header##*/}
      if [[ $header =~ ^(Qt[A-Za-z]+)/ ]] && [[ " ${modules[*]} " == *" ${BASH_REMATCH[1]} "* ]]; then
        echo "${file#"$root"/}: includes <$header> (${BASH_REMATCH[1]})"
        status=1
      elif [[ $header != */* && -n ${forbidden[$base]:-} ]]; then
        echo "${file#"$root"/}: includes <$header> (${forbidden[$base]})"
        status=1
      else
        for layer in "${layers[@]}"; do
          if [[ $header == "$layer"/* ]]; then
            echo "${file#"$root"/}: includes \"$header\" (a layer above)"
            status=1
          fi
        done
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
  return $status
}

check() {
  local status=0 gui="${gui_modules[*]} ${widget_modules[*]}"
  check_layer "$1" "$2" "src/env" "$gui" "analysis persistence plot calc qt ui" || status=1
  check_layer "$1" "$2" "src/analysis" "$gui" "persistence plot calc qt ui" || status=1
  check_layer "$1" "$2" "src/persistence" "$gui" "plot calc qt ui" || status=1
  check_layer "$1" "$2" "src/plot" "$gui" "persistence calc qt ui" || status=1
  check_layer "$1" "$2" "src/calc" "$gui" "qt ui" || status=1
  check_layer "$1" "$2" "src/qt cli" "${widget_modules[*]}" "ui" || status=1
  return $status
}

if [ $# -ne 2 ]; then
  echo "usage: tools/check-layers.sh SOURCE_ROOT QT_HEADER_ROOT" >&2
  echo "       tools/check-layers.sh --self-test QT_HEADER_ROOT" >&2
  exit 2
fi

if [ "${1:-}" = --self-test ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  for d in env analysis persistence plot calc qt; do mkdir -p "$tmp/src/$d"; done
  mkdir -p "$tmp/cli"
  printf '#include <QString>\n#include <vector>\n#include "env/decimal.h"\n' >"$tmp/src/env/fine.h"
  printf '#include "env/decimal.h"\n#include "analysis/circuit.h"\n' >"$tmp/src/analysis/fine.h"
  printf '#include "analysis/sweep.h"\n#include "persistence/settings.h"\n' \
    >"$tmp/src/persistence/fine.h"
  printf '#include "analysis/results.h"\n#include "../plot/canvas.h"\n' >"$tmp/src/plot/fine.h"
  printf '#include "persistence/circuitfile.h"\n#include "plot/diagram.h"\n' >"$tmp/src/calc/fine.h"
  printf '#include <QPainter>\n#include "plot/canvas.h"\n#include "calc/fine.h"\n' \
    >"$tmp/src/qt/fine.h"
  check "$tmp" "$2" >/dev/null || { echo "check-layers: a clean tree was refused" >&2; exit 1; }
  cases=('src/plot/bad.cpp:#include <QtGui/QPainter>' 'src/plot/bad.cpp:#include <QWidget>'
         'src/env/bad.h:# include "ui/msgdialogs.h"' 'src/plot/bad.h:#include "qt/qpainter_canvas.h"'
         'src/plot/bad.cpp:#include <QSvgGenerator>' 'src/qt/bad.cpp:#include <QDialog>'
         'src/qt/bad.cpp:#include "ui/selectdlg.h"' 'cli/bad.cpp:#include <QtPrintSupport/QPrinter>'
         'src/env/bad.h:#include "analysis/circuit.h"' 'src/analysis/bad.cpp:#include "plot/canvas.h"'
         'src/analysis/bad.h:#include "persistence/circuitfile.h"'
         'src/analysis/bad.cpp:#include "../persistence/settings.h"'
         'src/persistence/bad.cpp:#include "plot/diagram.h"' 'src/plot/bad.h:#include "persistence/settings.h"'
         'src/persistence/bad.h:#include "calc/calculator.h"' 'src/plot/bad.cpp:#include "calc/calculation.h"'
         'src/calc/bad.cpp:#include <QWidget>' 'src/calc/bad.h:#include "qt/diagram_export.h"'
         'src/calc/bad.cpp:#include "ui/fqmain.h"')
  for c in "${cases[@]}"; do
    file=$tmp/${c%%:*}
    printf '%s\n' "${c#*:}" >"$file"
    if check "$tmp" "$2" >/dev/null; then
      echo "check-layers: not caught: $c" >&2
      exit 1
    fi
    rm "$file"
  done
  exit 0
fi
check "$1" "$2"
