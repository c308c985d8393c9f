#!/usr/bin/env bash
# Builds the Debian package as scripts/package.sh makes it, checks the packed program and runs
# Debian's own checker on the package, installs it with apt-get, starts the installed program
# from PATH under Xvfb and sees its window, then removes the package.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR SESSION_SH
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
if [ "$(id -u)" -ne 0 ]; then
  echo "installing a package needs root: skipped"
  exit 77
fi
if dpkg-query -W -f='${Status}' tolvanic-stopwatch 2>/dev/null | grep -q 'install ok installed'; then
  echo "tolvanic-stopwatch is installed already; not touching it: skipped"
  exit 77
fi
source "$3"

# Info tags of lintian that the package may keep, each with the reason; any other tag fails.
# None today: every tag that lintian gave the package has been mended.
declare -A accepted_info=()

# Another apt-get on the machine holds dpkg's lock for a while; wait for it rather than fail.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }

work=$(mktemp -d)
cleanup() {
  xvfb_stop
  apt_get remove -y -qq tolvanic-stopwatch >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The hardened build lives inside this build folder, so that removing it removes both.
"$source_dir/scripts/package.sh" "$build/debian-package" "$work" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; exit 1; }
deb=$(ls "$work"/tolvanic-stopwatch_*.deb)
echo "built $(basename "$deb")"
check "package version 1.0.0.13" test "$(dpkg-deb -f "$deb" Version)" = 1.0.0.13
depends=$(dpkg-deb -f "$deb" Depends)
check "dependencies from the binary ($depends)" grep -q libqt6widgets6 <<<"$depends"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/tolvanic-stopwatch
echo "packed program: $(file -b "$program")"
check "the packed program is stripped" grep -q ', stripped' <<<"$(file -b "$program")"
check "the development build keeps its debug information" \
  grep -q '\.debug_info' <<<"$(readelf -SW "$build/ui/tolvanic-stopwatch")"
dynamic=$(readelf -dW "$program")
check "the packed program binds now" grep -q 'BIND_NOW' <<<"$dynamic"
check "the packed program is position independent" \
  grep -Eq 'FLAGS_1.*Flags:.* PIE' <<<"$dynamic"
check "its relocations are read-only after start" \
  grep -q 'GNU_RELRO' <<<"$(readelf -lW "$program")"
check "it has the stack protector" \
  grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$program")"

doc=$work/root/usr/share/doc/tolvanic-stopwatch
check "the copyright is machine-readable" \
  test "$(head -n1 "$doc/copyright")" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
gzip -dc "$doc/changelog.Debian.gz" >"$work/changelog.Debian"
check "the Debian changelog names this release" \
  test "$(dpkg-parsechangelog -l "$work/changelog.Debian" -S Version)" = \
  "$(dpkg-deb -f "$deb" Version)"

# Errors and warnings fail through lintian's own exit status, which also tells a failed run;
# an info tag fails unless accepted above.
lintian_status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
sed 's/^/  lintian: /' "$work/lintian.log"
check "lintian ran and found no error and no warning" test "$lintian_status" -eq 0
unexplained=
for tag in $(awk '$1 == "I:" {print $3}' "$work/lintian.log" | sort -u); do
  if [ -n "${accepted_info[$tag]:-}" ]; then
    echo "  accepted: $tag (${accepted_info[$tag]})"
  else
    unexplained+=" $tag"
  fi
done
check "lintian's info tags are all accepted${unexplained:+, not$unexplained}" test -z "$unexplained"

apt_get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
check "program on PATH at /usr/bin" test "$(command -v tolvanic-stopwatch)" = /usr/bin/tolvanic-stopwatch
for file in /usr/share/applications/example.tolvanic.Stopwatch.desktop \
  /usr/share/metainfo/example.tolvanic.Stopwatch.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/example.tolvanic.Stopwatch.png \
  /usr/share/icons/hicolor/32x32/apps/example.tolvanic.Stopwatch.png \
  /usr/share/icons/hicolor/scalable/apps/example.tolvanic.Stopwatch.svg \
  /usr/share/man/man1/tolvanic-stopwatch.1.gz \
  /usr/share/doc/tolvanic-stopwatch/copyright; do
  check "installed $file" test -s "$file"
done

xvfb_start
(cd "$work" && exec tolvanic-stopwatch >"$work/program.log" 2>&1) &
APP_PID=$!
id=$(wait_for_window tolvanic-stopwatch) || true
check "the installed program shows its window" test -n "$id"
[ -n "$id" ] && check "its icon name" wait_for_text "$id" _NET_WM_ICON_NAME 2 '^Elapsed: 00:00:00$'

report
