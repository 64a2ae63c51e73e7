#!/usr/bin/env bash
# Builds the Debian package tallowmere_<version>_<arch>.deb with dpkg's own tools: the install
# tree under /usr, stripped, its dependencies found by dpkg-shlibdeps, the control file made by
# dpkg-gencontrol from packaging/debian/.
#   tools/package-deb.sh                  a clean release build in build-deb/ with Debian's
#                                         build flags (dpkg-buildflags), packaged there
#   tools/package-deb.sh --from DIR       the package of an existing build (CI: test.sh's)
#   --check                               then inspect it: dpkg-deb --info and --contents,
#                                         and lintian, which must report no error
#   --try-install                         then, as root on a machine without the package,
#                                         install it, run both programs from the menu entry
#                                         and the PATH, read the manual page, check German
#                                         from the installed catalogs, and remove it again,
#                                         checking that every file it installed is gone
# The package lands in <build dir>/deb/; its path is the last line of the output.
set -uo pipefail
TALLOWMERE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$TALLOWMERE_ROOT/tools/setup.sh"
packaging=$TALLOWMERE_ROOT/packaging/debian
id=org.brackenlore.Tallowmere

from=
check=false
try_install=false
while (($#)); do
  case $1 in
  --from)
    from=${2:-}
    shift
    ;;
  --check) check=true ;;
  --try-install) try_install=true ;;
  *)
    echo "usage: tools/package-deb.sh [--from BUILD_DIR] [--check] [--try-install]" >&2
    exit 2
    ;;
  esac
  shift
done

fail() {
  echo "package-deb: $*" >&2
  exit 1
}

# The version of the project as CMake has it, which the changelog must name.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/CMakeCache.txt"
}

release_build() {
  local dir=$TALLOWMERE_ROOT/build-deb flags=()
  # The flags Debian builds its packages with, all hardening included; the preprocessor's go
  # with the compiler's, since CMake does not read CPPFLAGS.
  # (dpkg-buildflags maps the folder it runs in to "." in the debugging information.)
  cd "$TALLOWMERE_ROOT" || return 1
  export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
  flags+=("-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)")
  flags+=("-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
  TALLOWMERE_WERROR=0 tallowmere_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLOWMERE_BUILD_TESTS=OFF -DTALLOWMERE_BUILD_BENCHMARKS=OFF "${flags[@]}" >&2 || return 1
  echo "$dir"
}

# build_package BUILD_DIR: the .deb of the build, path on standard output.
build_package() {
  local build=$1 work stage version arch deb f
  work=$build/deb
  stage=$work/stage
  rm -rf "$work"
  mkdir -p "$stage/DEBIAN" "$work/debian" || return 1
  version=$(project_version "$build")
  [ -n "$version" ] || fail "no CMake project version in $build"
  [ "$(dpkg-parsechangelog -l "$packaging/changelog" -S Version)" = "$version" ] ||
    fail "packaging/debian/changelog does not begin with version $version"

  DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null || return 1
  # The copyright file points to the licence that Debian keeps; the rest follows policy:
  # manual pages and documents compressed, binaries stripped as dh_strip does.
  rm -f "$stage/usr/share/doc/tallowmere/LICENSE"
  install -m 0644 "$packaging/copyright" "$stage/usr/share/doc/tallowmere/copyright" || return 1
  install -D -m 0644 "$packaging/lintian-overrides" \
    "$stage/usr/share/lintian/overrides/tallowmere" || return 1
  gzip -9n <"$packaging/changelog" >"$stage/usr/share/doc/tallowmere/changelog.gz" || return 1
  gzip -9n "$stage/usr/share/doc/tallowmere/README.md" "$stage"/usr/share/man/man1/*.1 || return 1
  local binaries=("$stage/usr/bin/tallowmere" "$stage/usr/bin/tallowmere-cli"
    "$stage/usr/libexec/tallowmere/tallowmere-cli-plot")
  for f in "${binaries[@]}"; do
    [ -f "$f" ] || fail "not installed: ${f#"$stage"}"
    strip --remove-section=.comment --remove-section=.note "$f" || return 1
  done
  find "$stage" -type d -exec chmod 0755 {} + &&
    find "$stage" -type f -exec chmod 0644 {} + &&
    chmod 0755 "${binaries[@]}" || return 1

  # dpkg-shlibdeps reads debian/control from the folder it runs in.
  cp "$packaging/control" "$work/debian/control" || return 1
  local shlibdeps_args=()
  for f in "${binaries[@]}"; do shlibdeps_args+=("-e$f"); done
  (cd "$work" && dpkg-shlibdeps -Tdebian/substvars "${shlibdeps_args[@]}") || return 1
  dpkg-gencontrol -ptallowmere -c"$packaging/control" -l"$packaging/changelog" \
    -T"$work/debian/substvars" -f"$work/debian/files" -P"$stage" -v"$version" || return 1
  (cd "$stage" && find usr -type f -printf '%P\0' | sort -z | sed -z 's|^|usr/|' |
    xargs -0 md5sum >DEBIAN/md5sums) || return 1
  chmod 0644 "$stage/DEBIAN/md5sums" "$stage/DEBIAN/control"

  arch=$(sed -n 's/^Architecture: //p' "$stage/DEBIAN/control")
  deb=$work/tallowmere_${version}_${arch}.deb
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null || return 1
  echo "$deb"
}

# What the package must hold, and nothing outside /usr.
expected_paths=(
  ./usr/bin/tallowmere
  ./usr/bin/tallowmere-cli
  ./usr/libexec/tallowmere/tallowmere-cli-plot
  ./usr/share/tallowmere/locale/de/LC_MESSAGES/default.mo
  ./usr/share/tallowmere/locale/de/LC_MESSAGES/dialogs.mo
  ./usr/share/tallowmere/locale/de/LC_MESSAGES/runtime.mo
  ./usr/share/tallowmere/locale/de/LC_MESSAGES/units.mo
  ./usr/share/tallowmere/help/fq-help-e.html
  ./usr/share/tallowmere/help/fq-help-d.html
  ./usr/share/tallowmere/examples/rc-lowpass.nwd
  ./usr/share/man/man1/tallowmere.1.gz
  ./usr/share/man/man1/tallowmere-cli.1.gz
  ./usr/share/applications/$id.desktop
  ./usr/share/mime/packages/$id.xml
  ./usr/share/metainfo/$id.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/$id.svg
  ./usr/share/icons/hicolor/48x48/apps/$id.png
  ./usr/share/doc/tallowmere/copyright
  ./usr/share/doc/tallowmere/changelog.gz
  ./usr/share/lintian/overrides/tallowmere
)

check_package() {
  local deb=$1 info contents p status=0
  info=$(dpkg-deb --info "$deb") || return 1
  echo "$info" | sed -n '/^ Package:/,$p'
  for p in "Package: tallowmere" "Depends: .*libc6" "Depends: .*libqt6widgets6" \
    "Depends: .*qt6-qpa-plugins" "Depends: .*liblapacke" "Maintainer: " "Installed-Size: "; do
    echo "$info" | grep -Eq "^ $p" || {
      echo "package-deb: the control file lacks \"$p\"" >&2
      status=1
    }
  done
  contents=$(dpkg-deb --contents "$deb") || return 1
  for p in "${expected_paths[@]}"; do
    echo "$contents" | awk '{print $6}' | grep -qxF "$p" || {
      echo "package-deb: missing from the package: $p" >&2
      status=1
    }
  done
  # Owned by root, under /usr only, no file a build or a prefix install would leave.
  if echo "$contents" | awk '$2 != "root/root"' | grep -q .; then
    echo "package-deb: files not owned by root:" >&2
    echo "$contents" | awk '$2 != "root/root"' >&2
    status=1
  fi
  if echo "$contents" | awk '{print $6}' | grep -Ev '^\./(usr(/.*)?)?$' | grep -q .; then
    echo "package-deb: files outside /usr:" >&2
    echo "$contents" | awk '{print $6}' | grep -Ev '^\./(usr(/.*)?)?$' >&2
    status=1
  fi
  if echo "$contents" | grep -E 'usr/local|install_manifest|CMake|/LICENSE$' >&2; then
    echo "package-deb: files that do not belong in the package (above)" >&2
    status=1
  fi
  # Errors fail; what remains is shown, each tag once.
  local log
  log=$(lintian --fail-on error --display-level '>=pedantic' --info "$deb" 2>&1)
  local rc=$?
  echo "$log" | grep -E '^[EWIP]: ' | sort -u
  if [ $rc -ne 0 ]; then
    echo "package-deb: lintian reports errors:" >&2
    echo "$log" >&2
    status=1
  fi
  return $status
}

# caches_name_the_package installed|removed: Debian's triggers, not scripts of the package,
# bring the MIME database, the menu's type cache and the icon cache up to date; each cache
# whose tool is there must name the package's entries after installing and no longer after
# removing.
caches_name_the_package() {
  local state=$1 status=0 tool cache pattern
  while read -r tool cache pattern; do
    [ -x "$tool" ] || continue
    if grep -qa "$pattern" "$cache" 2>/dev/null; then
      [ "$state" = installed ] && echo "cache $cache: names the package" && continue
    else
      [ "$state" = removed ] && continue
    fi
    echo "package-deb: after being $state, $cache is not up to date" >&2
    status=1
  done <<EOF
/usr/bin/update-mime-database /usr/share/mime/globs2 application/x-tallowmere-circuit
/usr/bin/update-desktop-database /usr/share/applications/mimeinfo.cache $id.desktop
/usr/bin/gtk-update-icon-cache /usr/share/icons/hicolor/icon-theme.cache $id
EOF
  return $status
}

# try_install DEB: as root, install, use, remove.
try_install() {
  local deb=$1 files home out desktop exec_line
  if [ "$(id -u)" -ne 0 ]; then
    echo "package-deb: --try-install needs root; the package was not installed" >&2
    return 1
  fi
  if dpkg-query -W -f='${Status}' tallowmere 2>/dev/null | grep -q 'ok installed'; then
    echo "package-deb: a tallowmere package is installed already; it is left alone and the" \
      "installation not tried" >&2
    return 0
  fi
  home=$(mktemp -d) || return 1
  local status=0
  # apt-get rather than dpkg -i, so that missing dependencies come from the archive; both
  # wait while another installation holds dpkg's lock.
  env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" \
    >"$home/apt.log" 2>&1 || {
    cat "$home/apt.log" >&2
    rm -rf "$home"
    return 1
  }
  mapfile -t files < <(dpkg -L tallowmere | while IFS= read -r f; do [ -f "$f" ] && echo "$f"; done)
  echo "installed: ${#files[@]} files"

  local run=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config"
    XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen)
  out=$("${run[@]}" tallowmere-cli --version) && echo "$out" | head -1 ||
    { echo "package-deb: tallowmere-cli --version failed" >&2; status=1; }
  out=$("${run[@]}" MANPAGER=cat MANWIDTH=80 man tallowmere-cli 2>&1) &&
    echo "$out" | grep -q 'tallowmere-cli' && echo "man tallowmere-cli: $(echo "$out" | wc -l) lines" ||
    { echo "package-deb: man tallowmere-cli failed: $out" >&2; status=1; }
  # German from the installed catalogs, as gettext chooses under C.UTF-8.
  out=$("${run[@]}" LANG=C.UTF-8 LANGUAGE=de tallowmere-cli csv "$home/missing.nwd" 2>&1)
  echo "$out" | grep -q 'nicht gefunden' && echo "German: $out" ||
    { echo "package-deb: no German from the installed catalogs: $out" >&2; status=1; }
  out=$("${run[@]}" tallowmere-cli plot /usr/share/tallowmere/examples/rc-lowpass.nwd \
    -o "$home/rc.svg" 2>&1) && [ -s "$home/rc.svg" ] && echo "plot: $(stat -c %s "$home/rc.svg") bytes" ||
    { echo "package-deb: tallowmere-cli plot failed: $out" >&2; status=1; }
  # LAPACK is loaded only when the first pole is worked out: the dependency must be there.
  out=$("${run[@]}" tallowmere-cli poles /usr/share/tallowmere/examples/rc-lowpass.nwd 2>&1) &&
    echo "$out" | grep -q 'pole 0:' && echo "poles: $(echo "$out" | grep -c 'pole ') poles" ||
    { echo "package-deb: tallowmere-cli poles failed: $out" >&2; status=1; }
  # The window as the menu entry starts it, on an example, until its first diagram is drawn.
  desktop=/usr/share/applications/$id.desktop
  exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -1)
  exec_line=${exec_line//%F//usr/share/tallowmere/examples/rc-lowpass.nwd}
  # shellcheck disable=SC2086 # the Exec line is split into words as a desktop does
  "${run[@]}" TALLOWMERE_QUIT_AFTER_PAINT=1 timeout 60 $exec_line >"$home/window.log" 2>&1 &&
    echo "window: started from $desktop and drew its diagram" ||
    { echo "package-deb: the window did not start from $desktop:" >&2; cat "$home/window.log" >&2; status=1; }
  caches_name_the_package installed || status=1

  local tries=0
  until dpkg -r tallowmere >"$home/remove.log" 2>&1; do
    if ! grep -q 'lock' "$home/remove.log" || ((++tries > 150)); then
      cat "$home/remove.log" >&2
      status=1
      break
    fi
    sleep 2
  done
  local left=0 f
  for f in "${files[@]}"; do
    if [ -e "$f" ]; then
      echo "package-deb: left after dpkg -r: $f" >&2
      left=1
    fi
  done
  ((left == 0)) && echo "removed: no file of the package is left" || status=1
  if dpkg-query -W -f='${Status}' tallowmere 2>/dev/null | grep -q 'ok installed'; then
    echo "package-deb: dpkg still lists tallowmere as installed" >&2
    status=1
  fi
  caches_name_the_package removed || status=1
  rm -rf "$home"
  return $status
}

tallowmere_install_packages "${TALLOWMERE_PACKAGES[@]}" "${TALLOWMERE_PACKAGING_PACKAGES[@]}" ||
  exit 1
if [ -n "$from" ]; then
  build=$(cd "$from" && pwd) || fail "no build folder $from"
  [ -f "$build/CMakeCache.txt" ] || fail "$from is not a configured build"
  # What the install takes must be up to date.
  cmake --build "$build" --parallel "$(nproc)" >&2 || exit 1
else
  build=$(release_build) || exit 1
fi
deb=$(build_package "$build") || fail "the package could not be built"
status=0
if $check; then
  check_package "$deb" || status=1
fi
if $try_install; then
  try_install "$deb" || status=1
fi
echo "$deb"
exit $status
