#!/bin/bash
# Configures and builds a build folder: scripts/build.sh [FOLDER [cmake options...]]
# The options are passed on every run, so that they take effect in a folder
# that is configured already.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" "$@"
cmake --build "$build" -j"$(nproc)"
