#!/usr/bin/env bash
# Sets up, builds and runs every test, then the same suite once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

[ -f build-sanitize/CMakeCache.txt ] || cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize -j "$(nproc)"
