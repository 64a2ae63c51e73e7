#!/usr/bin/env bash
# Every relative link and picture of README.md and docs/*.md must lead somewhere: the file or
# folder must exist, and a #fragment must name a heading of the Markdown file it points to.
# Web addresses are not fetched. Fails naming each broken link with its file and line.
#   tools/check-links.sh SOURCE_ROOT
#   tools/check-links.sh --self-test   (the check must catch planted faults)
set -uo pipefail

# anchors FILE: the fragment of each heading, as the usual Markdown renderers make them
# (lower case, punctuation dropped, blanks to hyphens), one a line.
anchors() {
  awk '/^```/ { fence = !fence; next }
       !fence && /^#+ / { sub(/^#+ +/, ""); sub(/ +#*$/, ""); print }' "$1" |
    tr '[:upper:]' '[:lower:]' | sed -E 's/[^[:alnum:] _-]//g; s/ /-/g'
}

# check_file ROOT FILE: prints one line per broken link; its status says whether there was one.
check_file() {
  local root=$1 file=$2 dir line number=0 link target fragment status=0 fence=0
  dir=$(dirname "$file")
  while IFS= read -r line; do
    number=$((number + 1))
    # Fenced and indented code shows commands, not links.
    if [[ $line == '```'* ]]; then
      fence=$((1 - fence))
      continue
    fi
    ((fence)) && continue
    [[ $line == '    '* ]] && continue
    [[ $line == *']('* ]] || continue
    # Code spans may hold brackets of their own.
    line=$(sed -E 's/`[^`]*`//g' <<<"$line")
    while IFS= read -r link; do
      [ -n "$link" ] || continue
      link=${link#](}
      link=${link%)}
      link=${link%% *}
      case $link in http://* | https://* | mailto:*) continue ;; esac
      target=${link%%#*}
      fragment=
      [[ $link == *'#'* ]] && fragment=${link#*#}
      if [ -z "$target" ]; then
        target=$file
      else
        target=$dir/$target
      fi
      if [ ! -e "$target" ]; then
        echo "${file#"$root"/}:$number: no such file: $link"
        status=1
      elif [ -n "$fragment" ] && ! anchors "$target" | grep -qxF -- "$fragment"; then
        echo "${file#"$root"/}:$number: no such heading: $link"
        status=1
      fi
    done < <(grep -oE '\]\([^)]+\)' <<<"$line")
  done <"$file"
  return $status
}

check_root() {
  local root=$1 file status=0
  for file in "$root/README.md" "$root"/docs/*.md; do
    [ -f "$file" ] || continue
    check_file "$root" "$file" || status=1
  done
  return $status
}

self_test() {
  local tmp out status=0
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' RETURN
  mkdir -p "$tmp/docs/images"
  : >"$tmp/docs/images/a.png"
  printf '# Top\n\n## The window, its menus\n\n[up](../README.md#a-title) ![a](images/a.png)\n' \
    >"$tmp/docs/guide.md"
  printf '# A title\n\n[g](docs/guide.md#the-window-its-menus) [web](https://example.org/x)\n' \
    >"$tmp/README.md"
  printf '    [code](missing.md)\n```\n[fenced](missing.md)\n```\n`[span](missing.md)`\n' \
    >>"$tmp/README.md"
  if ! out=$(check_root "$tmp"); then
    echo "check-links: a sound tree was refused: $out" >&2
    status=1
  fi
  printf '[gone](docs/gone.md) [heading](docs/guide.md#no-such) ![p](docs/images/b.png)\n' \
    >>"$tmp/README.md"
  out=$(check_root "$tmp")
  for expected in 'no such file: docs/gone.md' 'no such heading: docs/guide.md#no-such' \
    'no such file: docs/images/b.png'; do
    if ! grep -qF -- "$expected" <<<"$out"; then
      echo "check-links: missed \"$expected\"; found: $out" >&2
      status=1
    fi
  done
  return $status
}

case ${1:-} in
--self-test) self_test ;;
'') echo "usage: tools/check-links.sh SOURCE_ROOT | --self-test" >&2 && exit 2 ;;
*) check_root "$(cd "$1" && pwd)" ;;
esac
