#!/bin/bash
# Sets up, builds and opens the window, from the folder that holds Surges.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DQUILLOVAR_BENCH=OFF >/dev/null
cd "$root"
exec "$root/build/app/quillovar" "$@"
