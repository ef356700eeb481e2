#!/bin/bash
# Builds the browser edition into build-web/site/ and serves it at
# http://127.0.0.1:8000/.  The site is static files: any static host can
# serve that folder as it is.
#
#   scripts/web.sh [--build-only] [--port N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
port=8000
while (($#)); do
    case $1 in
        --build-only) build_only=1 ;;
        --port) port=${2:?--port needs a number}; shift ;;
        -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "web.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
    shift
done

# What the web build needs from Debian (all of it is in packages.txt too).
"$root/scripts/setup.sh" cmake make emscripten nodejs googletest

# Debian's emscripten runs its JavaScript tools with node and finds their
# modules (acorn) among Debian's node packages; its own cache is used as is.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
unset EM_CACHE

build=$root/build-web
# emcmake would have node run with a flag that newer node refuses.
if ! log=$(emcmake cmake -S "$root/web" -B "$build" -DCMAKE_BUILD_TYPE=Release \
              -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" 2>&1); then
    echo "$log" >&2
    exit 1
fi
cmake --build "$build" -j"$(nproc)" --target site
echo "Built the site in $build/site/"

if ((build_only)); then
    exit 0
fi
echo "Serving it; press Ctrl-C to stop."
exec node "$root/web/serve.mjs" "$build/site" "$port"
