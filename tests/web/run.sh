#!/bin/bash
# Runs the browser edition's tests in Debian's headless Chromium and then in
# Firefox ESR, with the desktop program's command line as the oracle: the
# page's tests, page/*.test.mjs, a topic a file, one file after another.
#
#   tests/web/run.sh PATH-TO-QUILLOVAR SITE-DIR [SCREENSHOT.png]
#
# QUILLOVAR_BROWSERS="chromium" (or "firefox") runs the page's tests in one
# browser only.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:?usage: $0 PATH-TO-QUILLOVAR SITE-DIR [SCREENSHOT.png]}")
site=$(realpath "${2:?usage: $0 PATH-TO-QUILLOVAR SITE-DIR [SCREENSHOT.png]}")
[[ -x $cli ]] || { echo "$0: no program at $cli" >&2; exit 1; }
[[ -f $site/index.html ]] || { echo "$0: no site in $site" >&2; exit 1; }
browsers=${QUILLOVAR_BROWSERS:-chromium firefox}
for browser in $browsers; do
    case $browser in
        chromium) [[ -x /usr/bin/chromium ]] || { echo "$0: Debian's chromium is missing (scripts/setup.sh installs it)" >&2; exit 1; } ;;
        firefox) [[ -x /usr/bin/firefox-esr ]] || { echo "$0: Debian's firefox-esr is missing (scripts/setup.sh installs it)" >&2; exit 1; } ;;
        *) echo "$0: unknown browser '$browser'" >&2; exit 2 ;;
    esac
done
command -v npm >/dev/null || { echo "$0: npm is missing (it comes with the machine's Node.js)" >&2; exit 1; }
command -v pulseaudio >/dev/null && command -v pactl >/dev/null ||
    { echo "$0: pulseaudio and pactl are missing (scripts/setup.sh installs them)" >&2; exit 1; }

# The driver, puppeteer-core, at the versions in package-lock.json; it uses
# Debian's browsers and downloads none.
cd "$here"
if [[ ! -f node_modules/.installed || package-lock.json -nt node_modules/.installed ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    touch node_modules/.installed
fi

# A private sound server whose only sink is a null sink: Firefox's audio
# context starts only with a device to play to.  No user's configuration,
# cookie or autospawn.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillovar-web.XXXXXX")
pulse=
cleanup() {
    if [[ -n $pulse ]]; then
        kill "$pulse" 2>/dev/null || true
        wait "$pulse" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export PULSE_SERVER=unix:$scratch/native PULSE_CLIENTCONFIG=$scratch/client.conf
printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
HOME=$scratch/home PULSE_RUNTIME_PATH=$scratch/runtime PULSE_STATE_PATH=$scratch/home \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=stderr --log-level=warn \
    --load="module-null-sink sink_name=quillovar_web rate=48000 channels=2" \
    --load="module-native-protocol-unix socket=$scratch/native auth-anonymous=1" \
    >"$scratch/pulse.log" 2>&1 &
pulse=$!
for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse" 2>/dev/null || { cat "$scratch/pulse.log" >&2; echo "$0: PulseAudio did not start" >&2; exit 1; }
    sleep 0.1
done
pactl set-default-sink quillovar_web >/dev/null || { echo "$0: PulseAudio does not answer" >&2; exit 1; }

node --test serve.test.mjs
for browser in $browsers; do
    echo "-- The page in $browser"
    QUILLOVAR_CLI=$cli QUILLOVAR_SITE=$site QUILLOVAR_SCREENSHOT=${3:-} QUILLOVAR_BROWSER=$browser \
        CHROMIUM=/usr/bin/chromium FIREFOX=/usr/bin/firefox-esr node --test --test-concurrency=1 page/*.test.mjs
done
