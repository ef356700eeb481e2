#!/bin/bash
# Foundry VTT roll tables through the VTT's own packing tool and quillovar
# import (roundtrip.test.mjs), the tool at the version in package-lock.json.
#
#   tests/import/run.sh PATH-TO-QUILLOVAR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:?usage: $0 PATH-TO-QUILLOVAR}")
[[ -x $program ]] || { echo "$0: no program at $program" >&2; exit 1; }
command -v npm >/dev/null || { echo "$0: npm is missing (it comes with the machine's Node.js)" >&2; exit 1; }
cd "$here"
if [[ ! -f node_modules/.installed || package-lock.json -nt node_modules/.installed ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    touch node_modules/.installed
fi
QUILLOVAR=$program exec node --test roundtrip.test.mjs
