#!/usr/bin/env bash
# Runs one test in a folder of its own, which serves as its home, its settings, caches and data
# and its temporary folder, and is removed when the test ends, however it ends. Its runtime
# folder, where sockets go, is a second one under /tmp: a socket's path holds at most 108 bytes,
# however deep the build lies. Nothing the test or the program writes reaches the user's folders.
#
# Where the machine allows it (root, or unprivileged user namespaces), the test gets a /tmp of
# its own as well, as systemd's PrivateTmp gives a service: an empty folder of its own, mounted
# on /tmp in a mount namespace of the test's, which no other program on the machine writes into,
# and which must be as empty when the test ends as when it began (anything left there would have
# been left in the real /tmp). Root stays real root (no user namespace); another user keeps their
# own user and group ids. Elsewhere /tmp is the machine's, and surroundings.sh looks there for
# our own names.
# Usage: isolated.sh COMMAND [ARG...]   (the folder is made in TMPDIR, which CTest sets)
set -euo pipefail
self=$(realpath "$0")

if [ -n "${TOLVANIC_TMP_FOLDER:-}" ]; then
  # In the test's own mount namespace.
  folder=$TOLVANIC_TMP_FOLDER ids=${TOLVANIC_IDS:-}
  unset TOLVANIC_TMP_FOLDER TOLVANIC_IDS
  mount --bind "$folder" /tmp
  if [ -n "$ids" ]; then
    # Back to the user's own ids: the namespace's root was only needed for the mount.
    exec unshare --user --map-user="${ids%:*}" --map-group="${ids#*:}" -- "$@"
  fi
  exec "$@"
fi

source "$(dirname "$self")/own_tmp.sh"
mkdir -p "${TMPDIR:-/tmp}"
# Where the machine's /tmp is the test's, what it makes there starts with this.
TOLVANIC_TMP_STEM=$(own_tmp_stem "${TMPDIR:-/tmp}")
export TOLVANIC_TMP_STEM
work=$(mktemp -d "${TMPDIR:-/tmp}/test.XXXXXX")
trap 'rm -rf "$work" "${run:-}"' EXIT
mkdir "$work/home" "$work/config" "$work/cache" "$work/data" "$work/state" "$work/tmp"
way=$(own_tmp_way "$self" "$work" "$PWD")
if [ "$way" = none ]; then
  run=$(mktemp -d "$TOLVANIC_TMP_STEM-run.XXXXXXXX")
  runtime=$run
else
  own_tmp=$work/system-tmp
  # The socket folders every desktop has, made at boot for any X and ICE server to use.
  mkdir -m 1777 "$own_tmp" "$own_tmp/.X11-unix" "$own_tmp/.ICE-unix"
  run=$(mktemp -d "$own_tmp/tolvanic-run.XXXXXXXX")
  runtime=/tmp/${run##*/}
fi
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$runtime"
export TMPDIR="$work/tmp"

# Not exec: the folders go when the command has ended.
status=0
case $way in
  none) "$@" || status=$? ;;
  mount)
    TOLVANIC_TMP_FOLDER=$own_tmp unshare --mount --propagation private -- \
      bash "$self" "$@" || status=$?
    ;;
  user)
    TOLVANIC_TMP_FOLDER=$own_tmp TOLVANIC_IDS="$(id -u):$(id -g)" \
      unshare --user --map-root-user --mount --propagation private -- \
      bash "$self" "$@" || status=$?
    ;;
esac
if [ "$way" != none ]; then
  rm -rf "$run"
  # Every name but the socket folders themselves, and what is left in those.
  left=$(cd "$own_tmp" && find . -mindepth 1 -maxdepth 2 \( -path ./.X11-unix -o -path ./.ICE-unix \) \
    -o \( -path './*/*' ! -path './.X11-unix/*' ! -path './.ICE-unix/*' \) -o -print)
  if [ -n "$left" ]; then
    echo "FAIL the test left names in /tmp:"
    sed 's|^\./||; s|^|  /tmp/|' <<<"$left"
    [ "$status" -ne 0 ] || status=1
  fi
fi
exit "$status"
