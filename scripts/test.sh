#!/usr/bin/env bash
# Installs what building and testing need, builds and runs every test, then the same suite once
# more in a build with AddressSanitizer and UndefinedBehaviorSanitizer; exits non-zero on any
# failure. Options go to both ctest runs: `scripts/test.sh -L unit`, `scripts/test.sh -R tst_unit1`.
# TOLVANIC_PRESET=ci builds with every warning an error (the ci and ci-sanitize presets).
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, when set, bound the jobs (else nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${TOLVANIC_PRESET:-default}
case $preset in
  default) sanitize=sanitize ;;
  ci) sanitize=ci-sanitize ;;
  *) echo "TOLVANIC_PRESET is default or ci, not '$preset'" >&2; exit 2 ;;
esac
# The machine's share: CMAKE_BUILD_PARALLEL_LEVEL jobs a build, CTEST_PARALLEL_LEVEL tests at once.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
tests=${CTEST_PARALLEL_LEVEL:-$(nproc)}
scripts/setup.sh test
ctest --preset "$preset" -j "$tests" "$@"

cmake --preset "$sanitize" >/dev/null
cmake --build --preset "$sanitize"
ctest --preset "$sanitize" -j "$tests" "$@"
