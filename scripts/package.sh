#!/usr/bin/env bash
# Builds the Debian package from a build of its own, made with the flags that Debian builds its
# packages with (dpkg-buildflags, every hardening feature on), and leaves the .deb in OUT_DIR.
# The development build in build/ keeps its own flags and its debug information; CPack strips
# the program as it packs it.
# Usage: package.sh [BUILD_DIR [OUT_DIR]]   (defaults: build-package/, BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
# As many build jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one a core.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
dir=${1:-build-package}
out=${2:-$dir}

# Run from the source folder, so that the file-prefix map dpkg-buildflags adds strips this
# checkout's path from the binary.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads no preprocessor flags of its own; the build type None adds nothing to these.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" >/dev/null
cmake --build "$dir"
mkdir -p "$out"
# CPack's archive writer takes the locale's character set for file names; in the C locale it
# cannot write a path with other letters than ASCII.
LC_ALL=C.UTF-8 cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$(realpath "$out")" >/dev/null
ls "$(realpath "$out")"/tolvanic-stopwatch_*.deb
