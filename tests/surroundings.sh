#!/usr/bin/env bash
# The places around a test run that no test may write to: the clone, the folders beside it
# and beside the build, the user's home, /tmp, and what is left in the tests' own folder when
# they have all ended. A path split at a blank, a tool that ignores TMPDIR or a folder not
# removed shows here as a new name. `before` lists the names; `after` fails on any new one.
# Usage: surroundings.sh before|after STATE_FILE SOURCE_DIR BUILD_DIR TEST_TMP
set -euo pipefail
export LC_ALL=C # one order for sort and comm
mode=$1 state=$2 source_dir=$3 build_dir=$4 test_tmp=$5

# NUL-separated, sorted: a name may hold any byte but NUL.
names() {
  {
    find "$source_dir" "$source_dir/.." "$build_dir/.." -mindepth 1 -maxdepth 1 -print0
    # The home's own folders too (caches and settings go one level down).
    find "$HOME" -mindepth 1 -maxdepth 2 -print0 2>/dev/null || true
    [ -d "$test_tmp" ] && find "$test_tmp" -mindepth 1 -maxdepth 1 -print0
    # Other users' names in /tmp are theirs. The X socket folder is every X server's, made by
    # the first one and left for the next, as on any desktop.
    find /tmp -mindepth 1 -maxdepth 1 -user "$(id -u)" ! -name .X11-unix -print0
  } | sort -zu
}

case $mode in
  before) names >"$state" ;;
  after)
    [ -f "$state" ] || { echo "no list from before the tests: $state"; exit 1; }
    new=$(names | comm -z -13 "$state" - | tr '\0' '\n')
    if [ -n "$new" ]; then
      # What another program makes for an instant (a compiler's temporary file) is not left
      # behind: only the names still there a moment later count.
      sleep 2
      new=$(names | comm -z -13 "$state" - | tr '\0' '\n' | grep -Fxf <(printf '%s\n' "$new") || true)
    fi
    rm -f "$state"
    if [ -n "$new" ]; then
      echo "FAIL the tests left names outside their own folders:"
      sed 's/^/  /' <<<"$new"
      exit 1
    fi
    echo "ok   nothing new beside the clone, the build, in the home or in /tmp"
    ;;
  *) echo "usage: $0 before|after STATE_FILE SOURCE_DIR BUILD_DIR TEST_TMP" >&2; exit 2 ;;
esac
