#!/usr/bin/env bash
# The places around a test run that no test may write to: the clone, the folders beside it
# and beside the build, the user's home, our own names in /tmp, and what is left in the tests'
# own folder when they have all ended. A path split at a blank, a tool that ignores TMPDIR or a
# folder not removed shows here as a new name. `before` lists the names; `after` fails on any
# new one.
# Usage: surroundings.sh before|after STATE_FILE SOURCE_DIR BUILD_DIR TEST_TMP
set -euo pipefail
export LC_ALL=C # one order for sort and comm
mode=$1 state=$2 source_dir=$3 build_dir=$4 test_tmp=$5

source "$(dirname "$0")/own_tmp.sh"
own_tmp=$(own_tmp_way "$source_dir" "$build_dir" "$test_tmp")
stem=$(own_tmp_stem "$test_tmp")

# The names beside the clone or the build that may be ours. In a folder where every user makes
# names (sticky, as /tmp), other programs' come and go: there, only those that a path of ours
# split at a blank would make, and those with the build's stem.
beside() { # folder name
  local folder=$1 part=$2
  if [ ! -k "$folder" ]; then
    find "$folder" -mindepth 1 -maxdepth 1 -print0
    return
  fi
  find "$folder" -mindepth 1 -maxdepth 1 -name "${stem##*/}*" -print0
  while [[ $part == *[[:space:]]* ]]; do
    part=${part%[[:space:]]*}
    [ ! -e "$folder/$part" ] || printf '%s\0' "$folder/$part"
  done
}

# NUL-separated, sorted: a name may hold any byte but NUL.
names() {
  {
    find "$source_dir" -mindepth 1 -maxdepth 1 -print0
    beside "$source_dir/.." "$(basename "$source_dir")"
    beside "$build_dir/.." "$(basename "$build_dir")"
    # The home's own folders too (caches and settings go one level down).
    find "$HOME" -mindepth 1 -maxdepth 2 -print0 2>/dev/null || true
    [ -d "$test_tmp" ] && find "$test_tmp" -mindepth 1 -maxdepth 1 -print0
    # Where each test has a /tmp of its own, isolated.sh finds it empty at the test's end, and
    # the machine's /tmp is the machine's (other builds, X servers, D-Bus daemons). Elsewhere,
    # the names this build's tests make there.
    [ "$own_tmp" != none ] ||
      find /tmp -mindepth 1 -maxdepth 1 -user "$(id -u)" -name "${stem##*/}*" -print0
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
