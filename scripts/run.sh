#!/usr/bin/env bash
# Installs what building and running need, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
exec build/ui/tolvanic-stopwatch "$@"
