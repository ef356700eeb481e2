#!/bin/bash
# Started where there is no Surges.txt: the error box comes before the window,
# the window then opens on the start texts with no surge rolled, and the
# Dweomer check works from there on the built-in effects alone. Opened with
# --replay there, the window replays a run made with no list, after the box,
# as 'roll --replay' prints it, and refuses one made with a list.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

empty=$E2E_TMP/empty
mkdir "$empty"
rolls=$E2E_TMP/rolls.txt

# A seed whose first three checks differ from each other, so that each
# clipboard check shows that one more check was made. Nothing has been rolled
# before the first check, so 'roll --dweomer' makes the very same checks.
seed=
for s in $(seq 1 500); do
    roll "$empty" --seed "$s" --dweomer --count 3 >"$rolls" 2>"$E2E_TMP/roll.err" || fail "roll --seed $s failed"
    surge_text "$rolls" 1 "$E2E_TMP/expected1"
    surge_text "$rolls" 2 "$E2E_TMP/expected2"
    surge_text "$rolls" 3 "$E2E_TMP/expected3"
    if ! cmp -s "$E2E_TMP/expected1" "$E2E_TMP/expected2" && ! cmp -s "$E2E_TMP/expected2" "$E2E_TMP/expected3"; then
        seed=$s
        break
    fi
done
[ -n "$seed" ] || fail "no seed up to 500 gives three different checks"
note "seed $seed"

start_app "$empty" --seed "$seed"

# The box: titled with the program's name, a critical (red) icon, and no
# main window behind it yet.
box=$(find_window '^quillovar$')
[ -z "$(xdotool search --onlyvisible --name "$E2E_TITLE" 2>/dev/null)" ] ||
    fail "the main window shows before the error box is closed"
read -r bw bh bx by < <(xdotool getwindowgeometry --shell "$box" |
    awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} /^X/{x=$2} /^Y/{y=$2} END{print w, h, x, y}')
png=$E2E_TMP/box.png
red=0
for i in $(seq 1 150); do
    shot "$png"
    red=$(convert "$png" -crop "${bw}x$bh+$bx+$by" +repage -fx 'r>0.7 && g<0.3 && b<0.3' \
        -format '%[fx:round(mean*w*h)]' info:)
    [ "$red" -gt 20 ] && break
    sleep 0.2
done
[ "$red" -gt 20 ] || fail "the error box shows no critical icon"
note "error box ${bw}x$bh"

# Return presses OK; the window opens on the start texts.
focus "$box"
press Return
main_window
printf 'Target: None\r\nDuration: None\r\nSpecial: No\r\nEffect: None\r\n' >"$E2E_TMP/start"
copy_and_expect "$E2E_TMP/start" "start without a list"

# d, Alt+D and a click on Dweomer each make the next check.
press d
copy_and_expect "$E2E_TMP/expected1" "d"
press alt+d
copy_and_expect "$E2E_TMP/expected2" "Alt+D"
click_in "$WIN" $E2E_AT_DWEOMER
copy_and_expect "$E2E_TMP/expected3" "a click on Dweomer"

click_in "$WIN" $E2E_AT_EXIT
expect_exit "$APP_PID" 30

# --replay of the same three checks, made with no list (the fingerprint of no
# list is bd34bd7c): the box, then the window on the third check, and a step
# back to the second.
start_app "$empty" --replay "$seed-3d-bd34bd7c"
close_error_box
copy_and_expect "$E2E_TMP/expected3" "--replay $seed-3d-bd34bd7c without a list"
press alt+Left
copy_and_expect "$E2E_TMP/expected2" "Alt+Left after --replay without a list"
click_in "$WIN" $E2E_AT_EXIT
expect_exit "$APP_PID" 30

# A run made with a list: the box that says none was found, then the one
# that refuses the reference, then the start texts.
start_app "$empty" --replay "$seed-3d-0000abcd"
for which in "no list found" "another list"; do
    box=$(find_window '^quillovar$') || fail "no box: $which"
    focus "$box"
    press Return
    for i in $(seq 1 50); do
        xdotool search --onlyvisible --name '^quillovar$' 2>/dev/null | grep -qx "$box" || break
        sleep 0.1
    done
done
main_window
copy_and_expect "$E2E_TMP/start" "--replay of a run made with a list, without one"
click_in "$WIN" $E2E_AT_EXIT
expect_exit "$APP_PID" 30
