#!/usr/bin/env bash
# Runs one test in a folder of its own, which serves as its home, its settings, caches and data,
# its runtime folder and its temporary folder, and is removed when the test ends, however it ends.
# Nothing the test or the program writes there reaches the user's own folders.
# Usage: isolated.sh COMMAND [ARG...]   (the folder is made in TMPDIR, which CTest sets)
set -euo pipefail
mkdir -p "${TMPDIR:-/tmp}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/config" "$work/cache" "$work/data" "$work/state" "$work/tmp"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/run"
export TMPDIR="$work/tmp"
# Not exec: the folder goes when the command has ended.
"$@"
