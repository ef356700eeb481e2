#!/bin/bash
# Configures (once) and builds a build folder: scripts/build.sh [FOLDER [cmake options...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" "$@"
fi
cmake --build "$build" -j"$(nproc)"
