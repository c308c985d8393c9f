#!/usr/bin/env bash
# Runs one test in a folder of its own, which serves as its home, its settings, caches and data
# and its temporary folder, and is removed when the test ends, however it ends. Its runtime
# folder, where sockets go, is a second one under /tmp: a socket's path holds at most 108 bytes,
# however deep the build lies. Nothing the test or the program writes reaches the user's folders.
# Usage: isolated.sh COMMAND [ARG...]   (the folder is made in TMPDIR, which CTest sets)
set -euo pipefail
mkdir -p "${TMPDIR:-/tmp}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test.XXXXXX")
trap 'rm -rf "$work" "${run:-}"' EXIT
run=$(mktemp -d /tmp/tolvanic-run.XXXXXXXX)
mkdir "$work/home" "$work/config" "$work/cache" "$work/data" "$work/state" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$run"
export TMPDIR="$work/tmp"
# Not exec: the folder goes when the command has ended.
"$@"
