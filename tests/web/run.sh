#!/bin/bash
# Runs the browser edition's tests in Debian's headless Chromium, with the
# desktop program's command line as the oracle.
#
#   tests/web/run.sh PATH-TO-QUILLOVAR SITE-DIR [SCREENSHOT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:?usage: $0 PATH-TO-QUILLOVAR SITE-DIR [SCREENSHOT.png]}")
site=$(realpath "${2:?usage: $0 PATH-TO-QUILLOVAR SITE-DIR [SCREENSHOT.png]}")
[[ -x $cli ]] || { echo "$0: no program at $cli" >&2; exit 1; }
[[ -f $site/index.html ]] || { echo "$0: no site in $site" >&2; exit 1; }
[[ -x /usr/bin/chromium ]] || { echo "$0: Debian's chromium is missing (scripts/setup.sh installs it)" >&2; exit 1; }

command -v npm >/dev/null || { echo "$0: npm is missing (it comes with the machine's Node.js)" >&2; exit 1; }

# The driver, puppeteer-core, at the versions in package-lock.json; it uses
# Debian's chromium and downloads no browser.
cd "$here"
if [[ ! -f node_modules/.installed || package-lock.json -nt node_modules/.installed ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    touch node_modules/.installed
fi

QUILLOVAR_CLI=$cli QUILLOVAR_SITE=$site QUILLOVAR_SCREENSHOT=${3:-} CHROMIUM=/usr/bin/chromium \
    node --test serve.test.mjs browser.test.mjs
