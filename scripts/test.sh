#!/usr/bin/env bash
# Installs what building and testing need, builds and runs every test, then the same suite once
# more in a build with AddressSanitizer and UndefinedBehaviorSanitizer; exits non-zero on any
# failure. Options go to both ctest runs: `scripts/test.sh -L unit`, `scripts/test.sh -R tst_unit1`.
# TOLVANIC_PRESET=ci builds with every warning an error (the ci and ci-sanitize presets).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${TOLVANIC_PRESET:-default}
case $preset in
  default) sanitize=sanitize ;;
  ci) sanitize=ci-sanitize ;;
  *) echo "TOLVANIC_PRESET is default or ci, not '$preset'" >&2; exit 2 ;;
esac
scripts/setup.sh test
ctest --preset "$preset" -j "$(nproc)" "$@"

cmake --preset "$sanitize" >/dev/null
cmake --build --preset "$sanitize"
ctest --preset "$sanitize" -j "$(nproc)" "$@"
