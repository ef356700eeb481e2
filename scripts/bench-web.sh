#!/bin/bash
# Builds the browser edition and prints its start-up and first-load figures
# (bench/web/startup.mjs).
#   scripts/bench-web.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/web.sh" --build-only >/dev/null
cd "$root/tests/web"
if [[ ! -f node_modules/.installed || package-lock.json -nt node_modules/.installed ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    touch node_modules/.installed
fi
exec node "$root/bench/web/startup.mjs" "$root/build-web/site" "${1:-21}"
