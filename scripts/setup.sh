#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/.
# Quick when nothing changed: dpkg answers without the network and Ninja rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ qt6-base-dev libx11-dev  # build
  fonts-liberation2                   # the display's face, metric-compatible with its font
  fonts-crosextra-carlito             # the 11-pixel texts' face, narrow as the layouts need
  xvfb openbox xdotool x11-utils imagemagick  # the real-window checks and the screenshot
  desktop-file-utils appstream dpkg-dev       # desktop entry, metainfo and package checks
  lintian groff-base file                     # Debian's package checker, the manual page check
  binutils-mingw-w64-x86-64                   # compiles the Windows version record
  libqt6svg6                                  # draws the larger icons from the scalable one
  qt6-wayland weston                          # the Wayland check, on weston's headless backend
  at-spi2-core python3-pyatspi dbus-daemon    # the screen-reader check over AT-SPI
  acl                                         # the writer's check that an access ACL is kept
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build
