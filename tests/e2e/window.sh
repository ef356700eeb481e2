#!/bin/bash
# The window as the game master first sees it: size, place, title, no frame,
# and the band, rule, ground and captions where the layout puts them.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
start_app "$work" --seed 1
main_window

# Size and place: no window manager runs, so the X window is the client area
# itself and sits exactly where the program put it.
info=$(xwininfo -id "$WIN")
field() { echo "$info" | sed -n "s/^ *$1: *\(-\{0,1\}[0-9]*\).*/\1/p"; }
w=$(field Width) h=$(field Height) x=$(field 'Absolute upper-left X') y=$(field 'Absolute upper-left Y')
[ "$w" = "$E2E_WIN_W" ] && [ "$h" = "$E2E_WIN_H" ] || fail "the window is ${w}x$h, not ${E2E_WIN_W}x$E2E_WIN_H"
want_x=$(((E2E_SCREEN_W - E2E_WIN_W) / 2)) want_y=$(((E2E_SCREEN_H - E2E_WIN_H) / 2))
dx=$((x - want_x)) dy=$((y - want_y))
[ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || fail "the window is at $x,$y, not centred at $want_x,$want_y"
note "window ${w}x$h at $x,$y"

# Fixed size: a window manager is told it cannot resize the window.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
echo "$hints" | grep -q "program specified minimum size: $w by $h" || fail "no minimum size $w x $h: $hints"
echo "$hints" | grep -q "program specified maximum size: $w by $h" || fail "no maximum size $w x $h: $hints"

# The title, exactly, with the first two parts of the version (from CTest).
version=${QUILLOVAR_VERSION:?the version comes from CTest}
title=$(xprop -id "$WIN" _NET_WM_NAME)
[ "$title" = "_NET_WM_NAME(UTF8_STRING) = \"Quillovar v${version%.*} - wild surge roller\"" ] || fail "title: $title"

# Borderless: the Motif hints ask for decorations (flag 2) and give none.
motif=$(xprop -id "$WIN" _MOTIF_WM_HINTS | sed -n 's/^_MOTIF_WM_HINTS([A-Z_]*) = //p' | tr -d ' ')
IFS=, read -r m_flags m_functions m_decorations _ <<<"$motif"
[ -n "$m_flags" ] && [ $((m_flags & 2)) -ne 0 ] && [ $((m_decorations)) -eq 0 ] ||
    fail "the window asks for a frame: _MOTIF_WM_HINTS = $motif"
note "borderless, titled, fixed size"

# The picture. Wait until the band is painted, then read the pixels from one
# screenshot; the points are in window coordinates.
png=$E2E_TMP/screen.png
wait_for_band "$png" "$x" "$y" 150
check_pixel() {
    local got
    got=$(pixel "$png" $((x + $1)) $((y + $2)))
    [ "$got" = "$3" ] || fail "pixel $1,$2 ($4) is #$got, not #$3"
}
while read -r px py colour what; do
    check_pixel "$px" "$py" "$colour" "$what"
done <<'EOF'
300 80  FF8000 band
1   65  FF8000 band, top left inside the outline
687 95  FF8000 band, bottom right inside the outline
0   64  000000 band outline, top left corner
300 64  000000 band outline, top edge
300 96  000000 band outline, bottom edge
688 80  000000 band outline, right edge
300 289 FF8000 rule
687 290 FF8000 rule, right end
300 288 000000 rule outline, top edge
300 291 000000 rule outline, bottom edge
400 110 000000 ground between the band and the sheet
689 200 000000 ground right of the sheet
EOF

# White text (antialiased, but its stems are pure white) in a box of the window.
white_in() {
    convert "$png" -crop "$3x$4+$((x + $1))+$((y + $2))" +repage -fill black +opaque '#FFFFFF' \
        -format '%[fx:round(mean*w*h)]' info:
}
[ "$(white_in 82 120 61 19)" -gt 0 ] || fail "no white text in the Target caption (82,120 61x19)"
[ "$(white_in 152 120 200 19)" -gt 0 ] || fail "no white text in the Target value (152,120)"
# The captions end at x 142 and the values begin at x 152: nothing between.
[ "$(white_in 143 120 9 120)" -eq 0 ] || fail "text between the captions and the values (x 143..151)"
note "pixels ok"

press e
expect_exit "$APP_PID" 30
