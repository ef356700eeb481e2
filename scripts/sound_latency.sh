#!/bin/bash
# Press-to-sound latency through a real sound server: how long after a mouse
# press on Surge the click reaches the recorder.  Prints figures; judges
# nothing.
#
#   scripts/sound_latency.sh [--build DIR] [--runs R] [--presses P] [--gap S]
#
#   --build DIR    build folder holding app/quillovar (default: build)
#   --runs R       program starts (default: 10); each start's first press is
#                  the one that opens the sound device
#   --presses P    presses per start (default: 6): one first, P-1 later
#   --gap S        seconds of quiet between presses besides the click's own
#                  (default: 0.4); past two seconds the device has closed and
#                  each later press opens it again
#
# Each start runs in a private Xvfb with a private PulseAudio whose only sink
# is a null sink; the probe (tests/e2e/soundprobe.py) sends the press through
# the X test extension, takes the time once the X server has handled it, and
# reads the sink's monitor with parec in pieces of a millisecond or two.  The
# pointer leaves the button before each release, so no surge is rolled.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
runs=10
presses=6
gap=0.4
while [[ $# -gt 0 ]]; do
    case $1 in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --presses) presses=$2; shift 2 ;;
    --gap) gap=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--runs R] [--presses P] [--gap S]" >&2; exit 2 ;;
    esac
done
[[ $runs -ge 1 && $presses -ge 2 ]] || { echo "need at least one run and two presses" >&2; exit 2; }
program=$build/app/quillovar
[[ -x $program ]] || { echo "no $program: build the quillovar target first" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for run in $(seq 1 "$runs"); do
    # One start: the test library brings up and takes down X and the server.
    bash -c '
        . "$1/tests/e2e/lib.sh"
        e2e_init "$2"
        start_pulse >/dev/null
        work=$E2E_TMP/work
        mkdir "$work"
        cp "$E2E_FIXTURES/Surges.txt" "$work/"
        # A seed whose start-up surge is quiet: nothing sounds before the presses.
        for s in $(seq 1 500); do
            roll "$work" --seed "$s" --count 1 | grep -qiE "dragon|pitfiend|tarrasque" || break
        done
        start_app "$work" --seed "$s"
        main_window
        probe latency "$WIN" $E2E_AT_SURGE "$3" "$4"
        press e
        expect_exit "$APP_PID" 10 >/dev/null
    ' run "$here" "$program" "$presses" "$gap" 2>&1 | grep '^press' | sed "s/^/run $run /" | tee -a "$out"
done

echo
echo "PulseAudio $(pulseaudio --version | awk '{print $2}'), SDL $(dpkg-query -W -f '${Version}' libsdl2-2.0-0 2>/dev/null || echo '?')"
awk '
    $5 == "silent" { silent++; next }
    $4 == 1 { first[++nf] = $5 + 0; next }
    { later[++nl] = $5 + 0 }
    function sort(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    }
    function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    function report(what, a, n) {
        if (n == 0) { printf "%-14s none\n", what; return }
        sort(a, n)
        printf "%-14s n=%-3d median %5.1f ms   range %5.1f .. %5.1f ms\n", what, n, median(a, n), a[1], a[n]
    }
    END {
        report("first press", first, nf)
        report("later presses", later, nl)
        if (silent) printf "silent presses: %d\n", silent
    }' "$out"
