#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds.
# Usage: setup.sh [run|test]   run (the default): what building and running the program need,
#   and the program alone is built; test: that and every tool the tests use, with the locales
#   they run in, and everything is built.
# The build goes into the folder of the CMake preset TOLVANIC_PRESET (default: build/).
# Quick when nothing changed: dpkg answers without the network and Ninja rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
# As many build jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one a core.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
purpose=${1:-run}

# Each list is installed without the packages it merely recommends: what a test needs is named.
run_packages=(
  cmake ninja-build g++ qt6-base-dev libx11-dev  # build
  libxkbcommon-dev                    # the keys by their place, through a US keymap of its own
  libqt6svg6                          # draws the larger icons from the scalable one, at build time
  qt6-qpa-plugins                     # Qt's X11 platform, which Qt's libraries only recommend
  qt6-wayland                         # Qt's Wayland platform, for desktops without X
  fonts-liberation2                   # the display's face, metric-compatible with its font
  fonts-crosextra-carlito             # the 11-pixel texts' face, narrow as the layouts need
)
test_packages=(
  xvfb openbox xdotool x11-utils imagemagick  # the real-window checks and the screenshot
  x11-xkb-utils                               # setxkbmap, for the keys in other layouts
  desktop-file-utils appstream dpkg-dev       # desktop entry, metainfo and package checks
  lintian groff-base file                     # Debian's package checker, the manual page check
  binutils-mingw-w64-x86-64                   # compiles the Windows version record
  weston                                      # the Wayland check, on weston's headless backend
  at-spi2-core python3-pyatspi dbus-daemon    # the screen-reader check over AT-SPI
  dbus-x11                                    # dbus-launch, which a program must not start
  orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng  # the real screen reader, speaking
  python3-pytest python3-xlib python3-pil     # the real-window checks' harness, its X and pixels
  locales                                     # the C library's locales, for the ones below
  acl                                         # the writer's check that an access ACL is kept
  strace                                      # a sync that takes seconds, in the real window
  libsm-dev libice-dev                        # the session manager that the logout check runs
)
# The C library's locales that the tests and the real-window checks run in (UTF-8 all).
locales=(en_US.UTF-8 de_DE.UTF-8)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
updated=
# Installs those of the packages $@ that are missing.
install_missing() {
  local package
  local -a missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || "${sudo[@]}" apt-get update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

case $purpose in
  run) install_missing "${run_packages[@]}" ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    scripts/locales.sh "${locales[@]}"
    ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

preset=${TOLVANIC_PRESET:-default}
cmake --preset "$preset" >/dev/null
if [ "$purpose" = run ]; then
  cmake --build --preset "$preset" --target tolvanic-stopwatch
else
  cmake --build --preset "$preset"
fi
