# Sourced by isolated.sh and surroundings.sh: whether each test can have a /tmp of its own, as
# systemd's PrivateTmp gives a service, and how. Prints "mount" (root: a mount namespace, root
# stays real root), "user" (an unprivileged user namespace to mount in) or "none".
# Usage: own_tmp_way PATH...   (the test's files: a folder mounted on /tmp would hide them there)
own_tmp_way() {
  local path
  for path in "$@"; do
    case $(realpath -m "$path")/ in /tmp/*)
      echo none
      return
      ;;
    esac
  done
  # Tried in a namespace that is thrown away at once: a container may refuse either way.
  if [ "$(id -u)" -eq 0 ] && unshare --mount -- mount --bind /tmp /tmp 2>/dev/null; then
    echo mount
  elif unshare --user --map-root-user --mount -- mount --bind /tmp /tmp 2>/dev/null; then
    echo user
  else
    echo none
  fi
}

# The stem of the names a build's tests make in the machine's /tmp, "/tmp/tolvanic-" and a tag
# of the build: another build's tests, running at the same time as the same user, make names
# that surroundings.sh does not take for ours.
# Usage: own_tmp_stem TEST_TMP   (the build's folder of the tests' temporary folders)
own_tmp_stem() {
  echo "/tmp/tolvanic-$(realpath -m "$1" | sha1sum | cut -c1-8)"
}
