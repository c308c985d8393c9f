#!/usr/bin/env bash
# The licences in the Windows packages: every program file in the folder the zip and the
# installer hold has the notices it is shipped under, each with the text it names; the notice
# names every DLL, the Qt it is and where that Qt's source is; Qt's patches are shipped, each
# with its header; the zip holds what the folder holds.
# Usage: check_windows_notices.sh STAGE ZIP PATCH_DIR QT_VERSION
set -euo pipefail
stage=$1
zip=$2
patch_dir=$3
qt_version=$4

source "$(dirname "$0")/checks.sh"

# What each program file is shipped under. A DLL that comes into the folder without a row
# here fails, so that none goes out without its licence.
declare -A notices=(
  [tolvanic-stopwatch.exe]="LICENSE.txt"
  [Qt6Core.dll]="licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base-copyright.txt"
  [Qt6Gui.dll]="licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base-copyright.txt"
  [Qt6Widgets.dll]="licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base-copyright.txt"
  [platforms/qwindows.dll]="licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base-copyright.txt"
  [styles/qwindowsvistastyle.dll]="licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base-copyright.txt"
  [libstdc++-6.dll]="licenses/GPL-3.txt licenses/GCC-RUNTIME-LIBRARY-EXCEPTION.txt"
  [libgcc_s_seh-1.dll]="licenses/GPL-3.txt licenses/GCC-RUNTIME-LIBRARY-EXCEPTION.txt"
  [libwinpthread-1.dll]="licenses/winpthreads.txt"
)
# A line each licence text starts with or holds, so that an empty or wrong file fails.
declare -A marks=(
  [LICENSE.txt]="MIT License"
  [licenses/LGPL-3.txt]="GNU LESSER GENERAL PUBLIC LICENSE"
  [licenses/GPL-3.txt]="GNU GENERAL PUBLIC LICENSE"
  [licenses/qt6-base-copyright.txt]="Upstream-Name: qtbase"
  [licenses/GCC-RUNTIME-LIBRARY-EXCEPTION.txt]="GCC RUNTIME LIBRARY EXCEPTION"
  [licenses/winpthreads.txt]="Files: mingw-w64-libraries/winpthreads/"
)
notice=$stage/THIRD-PARTY-NOTICES.txt

mapfile -t programs < <(cd "$stage" && find . -type f \( -iname '*.dll' -o -iname '*.exe' \) |
  sed 's|^\./||' | sort)
check "the folder holds program files (${#programs[@]})" test "${#programs[@]}" -gt 0
for program in "${programs[@]}"; do
  check "$program has its notices listed" test -n "${notices[$program]:-}"
  for file in ${notices[$program]:-}; do
    check "$program: $file is there" test -s "$stage/$file"
  done
  [ "$program" = tolvanic-stopwatch.exe ] && continue
  check "the notice names $program" grep -qsF "${program//\//\\}" "$notice"
done
for file in "${!marks[@]}"; do
  check "$file is the text it is named for" grep -qsF "${marks[$file]}" "$stage/$file"
done

check "the notice names Qt $qt_version" grep -qsF "Qt $qt_version" "$notice"
source_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
check "the notice says where Qt's source is: qt6-base $source_version" \
  grep -qsF "qt6-base source package, version $source_version" "$notice"

patches=("$patch_dir"/*.patch)
for patch in "${patches[@]}"; do
  name=${patch##*/}
  check "Qt's patch $name is shipped as it is" cmp -s "$patch" "$stage/licenses/qt-patches/$name"
  header=$(sed -n '/^--- /q;p' "$patch")
  for field in Description Author Forwarded Last-Update; do
    check "$name has a $field" grep -Eq "^$field: *[^ ]" <<<"$header"
  done
  check "the notice names $name" grep -qsF "qt-patches\\$name" "$notice"
done
shipped=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
check "no patch is shipped that Qt is not built with" test \
  "$(grep -c '^licenses/qt-patches/' <<<"$shipped")" -eq "${#patches[@]}"

# The zip's entries are in the folder it is named for.
zipped=$(/usr/bin/python3 -c '
import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    if not name.endswith("/"):
        print(name.split("/", 1)[1])' "$zip" | sort)
check "the zip holds what the folder holds" test "$zipped" = "$shipped"

checks_done notices
