#!/bin/bash
# The program on Wayland itself (Qt's wayland platform, no X at all), under a
# headless sway: the window opens borderless at 690 x 335 where sway puts
# it, keys typed through wtype and clicks through a virtual pointer work, and
# Copy (the paper clip and Ctrl+C) reaches the Wayland clipboard. Then the
# same program on X through sway's XWayland: the X path as before.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_sway
export QT_QPA_PLATFORM=wayland
unset DISPLAY
# Qt's Wayland clipboard keeps its last offer (the text Copy put there) until
# the process ends; a sanitizer build would call that a leak of ours. Memory
# errors are still reported.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt
quiet_seed "$work" 4 "$rolls"
for k in 1 2 3 4; do
    surge_text "$rolls" "$k" "$E2E_TMP/expected$k"
done
note "seed $seed"

start_app "$work" --seed "$seed"
read -r x y w h border deco kind shell <<<"$(sway_window_settled io.github.quillovar.Quillovar)"
note "window ${w}x$h at $x,$y ($kind, border $border, $shell)"
[ "$shell" = xdg_shell ] || fail "the window is not a native Wayland window: $shell"
[ "$w" = "$E2E_WIN_W" ] && [ "$h" = "$E2E_WIN_H" ] || fail "the window is ${w}x$h, not ${E2E_WIN_W}x$E2E_WIN_H"
# Fixed in size, so sway floats it; the program asks for no decorations and
# draws none, so sway draws none either (no title bar, no border).
[ "$kind" = floating_con ] || fail "sway tiles the window ($kind): it is not of fixed size"
[ "$deco" = 0 ] && [ "$border" = csd ] || fail "sway decorates the window: border $border, title $deco px"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"

# The picture: the band and its outline where the layout puts them, and the
# output's own background right outside the window on every side.
png=$E2E_TMP/screen.png
for i in $(seq 1 50); do
    grim "$png" || fail "grim cannot take a screenshot"
    [ "$(pixel "$png" $((x + 300)) $((y + 80)))" = FF8000 ] && break
    sleep 0.2
done
background=$(pixel "$png" 2 2)
while read -r px py colour what; do
    [ "$colour" = bg ] && colour=$background
    got=$(pixel "$png" $((x + px)) $((y + py)))
    [ "$got" = "$colour" ] || fail "pixel $px,$py ($what) is #$got, not #$colour"
done <<EOF2
300 80  FF8000 band
0   64  000000 band outline, left end
688 80  000000 band outline, right edge
300 289 FF8000 rule
400 110 000000 ground
-1  80  bg     left of the window
690 80  bg     right of the window
300 -1  bg     above the window
300 335 bg     below the window
EOF2
note "pixels ok, no frame (background #$background)"

# The paper clip, clicked.
wl_click $((x + 668)) $((y + 80))
wl_expect_clipboard "$E2E_TMP/expected1" "the paper clip"
# s rolls; Ctrl+C copies without rolling.
wl_key s
wl_key -M ctrl c -m ctrl
wl_expect_clipboard "$E2E_TMP/expected2" "s, then Ctrl+C"
# A click on Surge rolls; Alt+S rolls.
wl_click $((x + 64)) $((y + 311))
wl_key -M ctrl c -m ctrl
wl_expect_clipboard "$E2E_TMP/expected3" "a click on Surge, then Ctrl+C"
wl_key -M alt s -m alt
wl_click $((x + 668)) $((y + 80))
wl_expect_clipboard "$E2E_TMP/expected4" "Alt+S, then the paper clip"

wl_key e
expect_exit "$APP_PID" 10

# ---- the X path, through XWayland ----
sway_xwayland
export QT_QPA_PLATFORM=xcb DISPLAY=$XWAYLAND_DISPLAY
start_app "$work" --seed "$seed"
read -r x y w h border deco kind shell <<<"$(sway_window_settled quillovar)"
note "X window ${w}x$h at $x,$y ($kind, border $border, $shell)"
[ "$shell" = xwayland ] || fail "the window is not an X window: $shell"
[ "$w" = "$E2E_WIN_W" ] && [ "$h" = "$E2E_WIN_H" ] || fail "the X window is ${w}x$h"
[ "$deco" = 0 ] && [ "$border" = csd ] || fail "sway decorates the X window: border $border, title $deco px"
# The paper clip first, as on Wayland: keys sent before XWayland has given
# the new window the focus would be lost, a click is not.
wl_click $((x + 668)) $((y + 80))
expect_clipboard "$E2E_TMP/expected1" "the paper clip, on X"
wl_key s
wl_key -M ctrl c -m ctrl
expect_clipboard "$E2E_TMP/expected2" "s, then Ctrl+C, on X"
wl_expect_clipboard "$E2E_TMP/expected2" "the X clipboard, seen from Wayland"
wl_click $((x + 64)) $((y + 311))
wl_click $((x + 668)) $((y + 80))
expect_clipboard "$E2E_TMP/expected3" "a click on Surge, then the paper clip, on X"
wl_key e
expect_exit "$APP_PID" 10
