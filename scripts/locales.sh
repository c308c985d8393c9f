#!/usr/bin/env bash
# Generates those of the named C library locales (UTF-8 ones, as en_US.UTF-8) that the system
# lacks, and lists them in locale.gen, so that a later locale-gen keeps them. Needs Debian's
# locales package. Usage: locales.sh NAME...
set -euo pipefail
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
missing=()
for name in "$@"; do
  locale -a | grep -qx "${name%%.*}.utf8" || missing+=("$name")
done
((${#missing[@]})) || exit 0
echo "Generating locales: ${missing[*]}"
for name in "${missing[@]}"; do
  "${sudo[@]}" sed -i "/^# *$name UTF-8\$/s/^# *//" /etc/locale.gen
  grep -qx "$name UTF-8" /etc/locale.gen ||
    echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
done
"${sudo[@]}" locale-gen
