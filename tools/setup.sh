# Shared by run.sh and test.sh: installs the Debian packages the build needs and builds.
# Sourced, not run.

TALLOWMERE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  # LAPACK through its C interface: the QZ and the factorizations behind the poles and zeros.
  liblapacke-dev
  gettext ngspice
  # The default clang with its matching sanitizer runtime and tools, none of them pinned.
  clang libclang-rt-dev clang-format clang-tidy
  fonts-liberation fonts-dejavu-core
  desktop-file-utils appstream poppler-utils xvfb x11-utils
  # tools/random-input.sh sends its keys and clicks with it; the window is looked at with and
  # without a window manager, and its screenshots are taken with imagemagick.
  xdotool openbox imagemagick
  # One compiler cache for every build folder (tallowmere_configure).
  ccache
)
# What tools/package-deb.sh needs besides.
TALLOWMERE_PACKAGING_PACKAGES=(dpkg-dev lintian)

# tallowmere_install_packages [PACKAGE...]: those given, else TALLOWMERE_PACKAGES.
tallowmere_install_packages() {
  local missing=() p wanted=("$@")
  ((${#wanted[@]})) || wanted=("${TALLOWMERE_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Please install these Debian packages first: ${missing[*]}" >&2
      return 1
    fi
  fi
  # Through env, because sudo drops the caller's environment.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# tallowmere_configure BUILD_DIR [extra cmake options...]
# Every build folder compiles through ccache where it is installed (TALLOWMERE_CCACHE=0
# refuses): a build folder made afresh, as CI's clone makes them, a branch switched back and
# forth, each finds what it compiled before. Paths below the source folder are hashed
# relative to it, so that clones in the same place share the cache.
tallowmere_configure() {
  local dir=$1 launcher=()
  shift
  if [ "${TALLOWMERE_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$TALLOWMERE_ROOT}
  else
    launcher=(-UCMAKE_CXX_COMPILER_LAUNCHER -UCMAKE_C_COMPILER_LAUNCHER)
  fi
  cmake -S "$TALLOWMERE_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@"
}

# tallowmere_build BUILD_DIR [extra cmake options...]: configures and builds everything.
tallowmere_build() {
  tallowmere_configure "$@" && cmake --build "$1" --parallel "$(nproc)"
}
