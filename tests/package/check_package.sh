#!/usr/bin/env bash
# The Debian package, in two steps.
#   contents: builds it as scripts/package.sh makes it, into DEB_DIR; checks the packed program,
#     its documents, desktop entry and metainfo, and runs Debian's own checker on it.
#   install: installs that package with apt-get, checks the installed program's window with the
#     real-window harness (tests/ui/xvfb), then removes the package. It writes into /usr and the system's
#     caches, so it runs as root and only where that is wanted: with CI=true or
#     TOLVANIC_SYSTEM_TESTS=1.
# Usage: check_package.sh contents|install BUILD_DIR SOURCE_DIR DEB_DIR NAME VERSION APP_ID
#   BUILD_TYPE   (the development build's type, which decides whether it has debug information)
set -euo pipefail
mode=$1
build=$(realpath "$2")
source_dir=$(realpath "$3")
deb_dir=$(realpath -m "$4")
name=$5
version=$6
app_id=$7
build_type=${8:-}

source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
# A temporary folder whose path has no blank, quote or letter beyond ASCII, for the tools that
# cannot take one: lintian reads the paths it is given and its TMPDIR as Latin-1 and writes
# them back as UTF-8, which sends its work folder elsewhere, and CMake cannot read the
# compiler's link line when TMPDIR holds a quote, and then finds no Qt.
plain=$(mktemp -d "${TOLVANIC_TMP_STEM:-/tmp/tolvanic}.XXXXXXXX")
trap 'rm -rf "$work" "$plain"' EXIT

# Info tags of lintian that the package may keep, each with the reason; any other tag fails.
# None today: every tag that lintian gave the package has been mended.
declare -A accepted_info=()

check_contents() {
  # The hardened build lives inside this build folder, so that removing it removes both.
  rm -rf "$deb_dir"
  TMPDIR=$plain "$source_dir/scripts/package.sh" "$build/debian-package" "$deb_dir" \
    >"$work/package.log" 2>&1 ||
    { cat "$work/package.log"; exit 1; }
  deb=$(ls "$deb_dir/${name}_${version}"_*.deb)
  echo "built $(basename "$deb")"
  check "package name $name" test "$(dpkg-deb -f "$deb" Package)" = "$name"
  check "package version $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
  depends=$(dpkg-deb -f "$deb" Depends)
  check "dependencies from the binary ($depends)" grep -q libqt6widgets6 <<<"$depends"

  dpkg-deb -x "$deb" "$work/root"
  program=$work/root/usr/bin/$name
  echo "packed program: $(file -b "$program")"
  check "the packed program is stripped" grep -q ', stripped' <<<"$(file -b "$program")"
  # Packing strips its own copy only; the build it packs from keeps what its type compiles in.
  case $build_type in
    Debug | RelWithDebInfo)
      check "the development build ($build_type) keeps its debug information" \
        grep -q '\.debug_info' <<<"$(readelf -SW "$build/ui/$name")"
      ;;
    *) echo "skip the development build keeps its debug information: a ${build_type:-plain} build has none" ;;
  esac
  dynamic=$(readelf -dW "$program")
  check "the packed program binds now" grep -q 'BIND_NOW' <<<"$dynamic"
  check "the packed program is position independent" \
    grep -Eq 'FLAGS_1.*Flags:.* PIE' <<<"$dynamic"
  check "its relocations are read-only after start" \
    grep -q 'GNU_RELRO' <<<"$(readelf -lW "$program")"
  check "it has the stack protector" \
    grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$program")"

  doc=$work/root/usr/share/doc/$name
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
  cp "$deb" "$plain/"
  (cd "$plain" && TMPDIR=$plain exec lintian --fail-on error,warning --display-info "${deb##*/}") \
    >"$work/lintian.log" 2>&1 || lintian_status=$?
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

  # What the package installs, from its list of contents; the entry and the metainfo as
  # installed must pass their own validators.
  listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
  for file in "${installed_files[@]}"; do
    check "packs $file" grep -qx "$file" <<<"$listing"
  done
  check "its desktop entry is valid" \
    desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
  check "its metainfo is valid" \
    appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/$app_id.metainfo.xml"
}

# Another apt-get on the machine holds dpkg's lock for a while; wait for it rather than fail.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }

check_install() {
  if [ "${CI:-}" != true ] && [ "${TOLVANIC_SYSTEM_TESTS:-}" != 1 ]; then
    echo "installs into /usr: runs with CI=true or TOLVANIC_SYSTEM_TESTS=1; skipped"
    exit 77
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "installing a package needs root: skipped"
    exit 77
  fi
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$name is installed already; not touching it: skipped"
    exit 77
  fi
  deb=$(ls "$deb_dir/${name}_${version}"_*.deb)
  trap 'apt_get remove -y -qq "$name" >/dev/null 2>&1 || true; rm -rf "$work" "$plain"' EXIT
  apt_get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; exit 1; }
  check "program on PATH at /usr/bin" test "$(command -v "$name")" = "/usr/bin/$name"
  for file in "${installed_files[@]}"; do
    check "installed $file" test -s "$file"
  done

  # The installed program started from PATH in a real window, by the checks that the build's
  # program meets there, and with the desktop entry as installed.
  check "the installed program's window: its class, icon, title and icon name" \
    /usr/bin/python3 -B -m pytest -p no:cacheprovider -q \
    "$source_dir/tests/ui/xvfb/test_main_window.py" --program="$(command -v "$name")" \
    --desktop-entry="/usr/share/applications/$app_id.desktop" \
    -k "test_window_class_is_the_entrys_startup_class or test_window_icon_comes_at_four_sizes or test_title_is_stopwatch_until_the_clock_ticks"
}

installed_files=(
  "/usr/bin/$name"
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/16x16/apps/$app_id.png"
  "/usr/share/icons/hicolor/32x32/apps/$app_id.png"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  "/usr/share/man/man1/$name.1.gz"
  "/usr/share/doc/$name/copyright"
)
case $mode in
  contents) check_contents ;;
  install) check_install ;;
  *)
    echo "usage: $0 contents|install BUILD_DIR SOURCE_DIR DEB_DIR NAME VERSION APP_ID BUILD_TYPE" >&2
    exit 2
    ;;
esac
checks_done package
