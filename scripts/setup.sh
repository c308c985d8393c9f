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
  locales                                     # the C library's locales, for the ones below
  acl                                         # the writer's check that an access ACL is kept
)
# The C library's locales that the tests and the real-window checks run in (UTF-8 all).
locales=(en_US.UTF-8 de_DE.UTF-8)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

missing=()
for name in "${locales[@]}"; do
  locale -a | grep -qx "${name%%.*}.utf8" || missing+=("$name")
done
if ((${#missing[@]})); then
  echo "Generating locales: ${missing[*]}"
  # Listed in locale.gen, so that a later locale-gen keeps them.
  for name in "${missing[@]}"; do
    "${sudo[@]}" sed -i "/^# *$name UTF-8\$/s/^# *//" /etc/locale.gen
    grep -qx "$name UTF-8" /etc/locale.gen || echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
cmake --build build
