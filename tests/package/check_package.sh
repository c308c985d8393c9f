#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, starts the installed program from PATH
# under Xvfb and sees its window, then removes the package.
# Usage: check_package.sh BUILD_DIR SESSION_SH
set -euo pipefail
build=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  echo "installing a package needs root: skipped"
  exit 77
fi
if dpkg-query -W -f='${Status}' tolvanic-stopwatch 2>/dev/null | grep -q 'install ok installed'; then
  echo "tolvanic-stopwatch is installed already; not touching it: skipped"
  exit 77
fi
source "$2"

work=$(mktemp -d)
cleanup() {
  xvfb_stop
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tolvanic-stopwatch >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/tolvanic-stopwatch_*.deb)
echo "built $(basename "$deb")"
check "package version 1.0.0.13" test "$(dpkg-deb -f "$deb" Version)" = 1.0.0.13
depends=$(dpkg-deb -f "$deb" Depends)
check "dependencies from the binary ($depends)" grep -q libqt6widgets6 <<<"$depends"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
check "program on PATH at /usr/bin" test "$(command -v tolvanic-stopwatch)" = /usr/bin/tolvanic-stopwatch
for file in /usr/share/applications/example.tolvanic.Stopwatch.desktop \
  /usr/share/metainfo/example.tolvanic.Stopwatch.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/example.tolvanic.Stopwatch.png \
  /usr/share/icons/hicolor/32x32/apps/example.tolvanic.Stopwatch.png \
  /usr/share/icons/hicolor/scalable/apps/example.tolvanic.Stopwatch.svg; do
  check "installed $file" test -s "$file"
done

xvfb_start
(cd "$work" && exec tolvanic-stopwatch >"$work/program.log" 2>&1) &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || true
check "the installed program shows its window" test -n "$id"
[ -n "$id" ] && check "its icon name" wait_for_text "$id" _NET_WM_ICON_NAME 2 '^Elapsed: 00:00:00$'

report
