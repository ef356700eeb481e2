#!/bin/bash
# On a screen narrower than the window, the window keeps its left edge on the
# screen's (it is still centred from top to bottom, where it fits), so the
# band, the sheet and the Surge button are on the screen and Surge works.
. "$(dirname "$0")/lib.sh"
E2E_SCREEN_W=640
E2E_SCREEN_H=480
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"

# A seed whose first two surges differ and wake no dreadful being.
seed=
for s in $(seq 1 500); do
    roll "$work" --seed "$s" --count 2 >"$E2E_TMP/rolls.txt" || fail "roll --seed $s failed"
    surge_text "$E2E_TMP/rolls.txt" 1 "$E2E_TMP/sheet1"
    surge_text "$E2E_TMP/rolls.txt" 2 "$E2E_TMP/sheet2"
    if ! cmp -s "$E2E_TMP/sheet1" "$E2E_TMP/sheet2" && ! grep -qiE 'dragon|pitfiend|tarrasque' "$E2E_TMP/rolls.txt"; then
        seed=$s
        break
    fi
done
[ -n "$seed" ] || fail "no seed up to 500 gives two quiet, different surges"

start_app "$work" --seed "$seed"
main_window
info=$(xwininfo -id "$WIN")
field() { echo "$info" | sed -n "s/^ *$1: *\(-\{0,1\}[0-9]*\).*/\1/p"; }
w=$(field Width) h=$(field Height) x=$(field 'Absolute upper-left X') y=$(field 'Absolute upper-left Y')
[ "$w" = "$E2E_WIN_W" ] && [ "$h" = "$E2E_WIN_H" ] || fail "the window is ${w}x$h, not ${E2E_WIN_W}x$E2E_WIN_H"
want_y=$(((E2E_SCREEN_H - E2E_WIN_H) / 2))
[ "$x" -eq 0 ] && [ "$y" -ge $((want_y - 1)) ] && [ "$y" -le $((want_y + 1)) ] ||
    fail "the window is at $x,$y on a ${E2E_SCREEN_W}x$E2E_SCREEN_H screen, not at 0,$want_y"
note "window ${w}x$h at $x,$y"

# The band is painted on the screen, and the Surge caption is in view.
png=$E2E_TMP/screen.png
wait_for_band "$png" "$x" "$y" 100
white_in() {
    convert "$1" -crop "$4x$5+$((x + $2))+$((y + $3))" +repage -fill black +opaque '#FFFFFF' \
        -format '%[fx:round(mean*w*h)]' info:
}
[ "$(white_in "$png" 8 295 113 33)" -gt 0 ] || fail "the Surge caption is not on the screen"

# A click on Surge rolls the next surge: the sheet on the screen changes.
convert "$png" -crop "529x180+$((x + 152))+$((y + 118))" +repage "$E2E_TMP/sheet-before.png"
click_in "$WIN" $E2E_AT_SURGE
changed=
for i in $(seq 1 100); do
    sleep 0.2
    shot "$png"
    convert "$png" -crop "529x180+$((x + 152))+$((y + 118))" +repage "$E2E_TMP/sheet-after.png"
    if ! cmp -s <(convert "$E2E_TMP/sheet-before.png" rgb:-) <(convert "$E2E_TMP/sheet-after.png" rgb:-); then
        changed=1
        break
    fi
done
[ -n "$changed" ] || fail "a click on Surge did not change the sheet"
note "Surge works"

press e
expect_exit "$APP_PID" 30
