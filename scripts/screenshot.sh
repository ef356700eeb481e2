#!/bin/bash
# Makes docs/screenshot.png for the README: the window, and only the window,
# as it opens in the repository root (on the Surges.txt there) with a fixed
# seed, on a private Xvfb.
#
#   scripts/screenshot.sh PATH-TO-QUILLOVAR [OUTPUT.png]
#
# Needs Xvfb, xdotool, x11-utils (xwininfo) and ImageMagick.
set -eu

program=${1:?usage: $0 PATH-TO-QUILLOVAR [OUTPUT.png]}
root=$(cd "$(dirname "$0")/.." && pwd)
output=${2:-$root/docs/screenshot.png}
seed=97  # a sheet with two special lines, a two-line effect and no clipped line

program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "$0: no program at $program" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo import convert; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillovar-shot.XXXXXX")
xvfb= app=
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
    grep -q '^[0-9][0-9]*$' "$tmp/display" && break
    sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$tmp/display" || { cat "$tmp/xvfb.log" >&2; echo "$0: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY QT_IM_MODULE QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$tmp
xdotool mousemove 0 0  # no button drawn as hovered

(cd "$root" && exec "$program" --seed "$seed") >"$tmp/app.log" 2>&1 &
app=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillovar v1\.0 - wild surge roller$' | head -n 1)
[ -n "$win" ] || { cat "$tmp/app.log" >&2; echo "$0: the window did not appear" >&2; exit 1; }

geometry=$(xwininfo -id "$win" | sed -n 's/^ *-geometry *\([0-9]*x[0-9]*\)[-+].*/\1/p')
x=$(xwininfo -id "$win" | sed -n 's/^ *Absolute upper-left X: *//p')
y=$(xwininfo -id "$win" | sed -n 's/^ *Absolute upper-left Y: *//p')
# Wait for the orange band, then let the rest of the paint settle.
for _ in $(seq 1 50); do
    import -window root "$tmp/screen.png"
    [ "$(convert "$tmp/screen.png" -format "%[hex:p{$((x + 300)),$((y + 80))}]" info: | cut -c1-6)" = FF8000 ] && break
    sleep 0.2
done
sleep 0.5
import -window root "$tmp/screen.png"

mkdir -p "$(dirname "$output")"
convert "$tmp/screen.png" -crop "${geometry}+$x+$y" +repage -strip "$output"
echo "wrote $output ($geometry)"
