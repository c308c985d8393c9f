#!/usr/bin/env bash
# The Windows build on Debian: installs what is missing, builds Qt for Windows once per
# machine, cross-builds the program and its tests into build-windows/, runs the tests under
# Wine and makes the installer and the zip in build-windows/package/. Exits non-zero on any
# failure. `scripts/windows.sh STAGE…` runs only the stages named (setup qt build package test);
# what follows `--` goes to ctest: `scripts/windows.sh test -- -R tst_unit1`. Builds and tests
# use CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL jobs, or one a processor.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

packages=(
  cmake ninja-build qt6-base-dev qt6-base-dev-tools  # the host's Qt gives moc, rcc and uic
  libx11-dev libqt6svg6               # the host build of the icon tool, which draws the SVG
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  dpkg-dev patch perl python3         # fetching, unpacking and patching Qt's source, its build
  wine64 xvfb openbox xdotool         # the tests under Wine on a private X server
  python3-pytest python3-xlib python3-pil  # the real-window checks' harness, its X and pixels
  fonts-liberation2 fonts-crosextra-carlito  # the faces the windows use, and Wine's dialog font
  fonts-wine                          # Wine's "MS Sans Serif", the bitmap face Windows gives
  locales                             # the locale the tests run in, which Wine follows
  nsis                                # the installer; CMake packs the zip
)

setup() {
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  if ((${#missing[@]})); then
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # As the other scripts: without what the packages merely recommend (Wine's would bring
    # SDL, OSMesa, ODBC and GStreamer's plugins); what the stage needs is named above.
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
  # Wine takes the Windows locale and the code page of file names from the Unix locale: the
  # tests run in US English, with names past ASCII.
  scripts/locales.sh en_US.UTF-8
}

# --- Qt for Windows -------------------------------------------------------------------
# Built from Debian's own source of the Qt the host has, so that the host's moc, rcc and uic
# match it. Only what the program and its tests use: Core, Gui, Widgets and Test, the
# windows, minimal and offscreen platforms and the Vista style.
qt_options=(
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_freetype=OFF
  -DFEATURE_pkg_config=OFF -DFEATURE_androiddeployqt=OFF
  # Without Direct2D the DirectWrite 3 backend fails to link into qwindows.dll.
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
  # Debian's source tarball leaves out wintab, which tablet events need.
  -DFEATURE_tabletevent=OFF
  # MinGW's root holds a zlib of its own (NSIS brings it); Qt's copy keeps the DLLs self-contained.
  -DFEATURE_system_zlib=OFF
)
# Our changes to Qt's source, applied in their order: scripts/qt-patches/*.patch, each with
# a header that says what it changes and why; the packages ship them.
qt_patches=("$source_dir"/scripts/qt-patches/*.patch)
# The key of a build is what goes into it: a patch's diff, not the header above it.
qt_key() {
  {
    echo "$qt_source_version"
    printf '%s\n' "${qt_options[@]}"
    awk 'FNR == 1 { diff = 0 } /^(--- |diff )/ { diff = 1 } diff' "${qt_patches[@]}"
    cat cmake/mingw-w64-x86_64.cmake
    x86_64-w64-mingw32-g++-posix --version | head -1
  } | sha256sum | cut -c1-12
}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tolvanic-stopwatch
qt_prefix() {
  echo "$cache_root/qt6-win64-${qt_source_version%%+*}-$(qt_key)"
}

# apt-get source through a sources list of our own, which mirrors the machine's Debian entries
# as deb-src; the machine's apt configuration, lists and caches stay as they are.
fetch_qt_source() {
  local work=$1 codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    # One deb822 stanza a record; those for this release become deb-src.
    awk -v RS= -v ORS='\n\n' -v codename="$codename" '
      /(^|\n)Types:[^\n]*deb([ \n]|$)/ && $0 ~ ("Suites:[^\n]*" codename) {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" \
      >"$work/apt/sources.list.d/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    sed -n "s/^[[:space:]]*deb\([[:space:]].*[[:space:]]$codename[[:space:]-]\)/deb-src\1/p;\
s/^[[:space:]]*deb\([[:space:]].*[[:space:]]$codename\$\)/deb-src\1/p" "$file" \
      >>"$work/apt/sources.list.d/mirrored.list"
  done
  local apt=(apt-get -q
    -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o Debug::NoLocking=true)
  [ "$(id -u)" -eq 0 ] && apt+=(-o APT::Sandbox::User=root)
  "${apt[@]}" update
  (cd "$work" && "${apt[@]}" source --download-only "qt6-base=$qt_source_version")
  (cd "$work" && dpkg-source -x ./qt6-base_*.dsc src)
  local patch
  for patch in "${qt_patches[@]}"; do
    patch -d "$work/src" -p1 --forward --batch <"$patch"
  done
}

build_qt() {
  local prefix jobs=${TOLVANIC_QT_JOBS:-$build_jobs}
  qt_source_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  prefix=$(qt_prefix)
  if [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows: $prefix"
    return
  fi
  mkdir -p "$cache_root"
  # One build at a time per machine; the folder gets its final name only when complete.
  exec 9>"$cache_root/.lock"
  flock 9
  if [ ! -f "$prefix/.complete" ]; then
    local work="$prefix.work"
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    echo "Building Qt $qt_source_version for Windows into $prefix (once per machine)"
    fetch_qt_source "$work"
    cmake -S "$work/src" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_INSTALL_PREFIX="$work/install" "${qt_options[@]}"
    cmake --build "$work/build" --parallel "$jobs"
    cmake --install "$work/build"
    touch "$work/install/.complete"
    mv "$work/install" "$prefix"
    rm -rf "$work"
  fi
  exec 9>&-
  echo "Qt for Windows: $prefix"
}

# --- The program and its tests -----------------------------------------------------------
# The windows preset (CMakePresets.json) takes Qt for Windows from TOLVANIC_WINDOWS_QT. CMake
# keeps the Qt it found and the compilers of the toolchain file in build-windows/'s cache, so
# when either differs from the last configure, the configure starts afresh.
build_program() {
  qt_source_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  export TOLVANIC_WINDOWS_QT
  TOLVANIC_WINDOWS_QT=$(qt_prefix)
  [ -f "$TOLVANIC_WINDOWS_QT/.complete" ] || build_qt
  # The build's own tools run here, so they come from a build for this machine.
  [ -f build-windows/host-tools/CMakeCache.txt ] ||
    cmake -S . -B build-windows/host-tools -G Ninja -DBUILD_TESTING=OFF
  cmake --build build-windows/host-tools --target iconpng --parallel "$build_jobs"
  local stamp=build-windows/configured-for wanted
  wanted=$(echo "$TOLVANIC_WINDOWS_QT"; sha256sum <cmake/mingw-w64-x86_64.cmake)
  if [ ! -f build-windows/CMakeCache.txt ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
    cmake --preset windows --fresh
    echo "$wanted" >"$stamp"
  fi
  cmake --build --preset windows --parallel "$build_jobs"
}

# The Qt Test cases run under Wine through the build's emulator, several at once, in the
# session that CTest's fixture starts around them; the checks of the packages make sessions
# of their own.
test_program() {
  ctest --preset windows -j "$test_jobs" "${ctest_args[@]}"
}

stages=() ctest_args=()
while (($#)); do
  if [ "$1" = -- ]; then
    shift
    ctest_args=("$@")
    break
  fi
  stages+=("$1")
  shift
done
((${#stages[@]})) || stages=(setup qt build package test)
for stage in "${stages[@]}"; do
  case $stage in
    setup) setup ;;
    qt) build_qt ;;
    build) build_program ;;
    package) cmake --build --preset windows --target windows_package ;;
    test) test_program ;;
    *) echo "unknown stage: $stage" >&2; exit 2 ;;
  esac
done
