#!/bin/bash
# The run's history on the real window, with real keys and the pointer's
# buttons, the clipboard as the witness: a session of Surge and Dweomer,
# stepped back and forth, gives the sheets that 'roll --replay' prints;
# rolling after a step back adds at the end; '--replay' opens on the
# reference's last sheet; and the ways '--replay' is refused.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt

# The session: the start-up surge, then d s d d s typed; then, after steps
# back, one more d, which must come at the end.
session=sdsdds
longer=${session}d
differing_seed "$work" "$rolls" "$longer" ${#longer}
note "seed $seed"
# The session's own sheets are the first ones of the longer reference.
roll "$work" --replay "$seed-$session" >"$E2E_TMP/session.txt" || fail "roll --replay $seed-$session failed"
for k in $(seq 1 ${#session}); do
    surge_text "$E2E_TMP/session.txt" "$k" "$E2E_TMP/own$k"
    cmp -s "$E2E_TMP/own$k" "$E2E_TMP/sheet$k" || fail "sheet $k of $seed-$session differs from that of $seed-$longer"
done

start_app "$work" --seed "$seed"
main_window
copy_and_expect "$E2E_TMP/sheet1" "start-up"
press d s d d s
copy_and_expect "$E2E_TMP/sheet6" "d s d d s"

# Back and forth with the keys, past either end too, and with the pointer's
# back (8) and forward (9) buttons.
press alt+Left
copy_and_expect "$E2E_TMP/sheet5" "Alt+Left"
press alt+Left alt+Left alt+Left
copy_and_expect "$E2E_TMP/sheet2" "Alt+Left three times more"
press alt+Left alt+Left alt+Left
copy_and_expect "$E2E_TMP/sheet1" "Alt+Left past the first sheet"
press alt+Right alt+Right
copy_and_expect "$E2E_TMP/sheet3" "Alt+Right twice"
xdotool mousemove --window "$WIN" 300 250
sleep 0.1
xdotool click 9
copy_and_expect "$E2E_TMP/sheet4" "the pointer's forward button"
xdotool mousemove --window "$WIN" 300 250
sleep 0.1
xdotool click 8 click 8
copy_and_expect "$E2E_TMP/sheet2" "the pointer's back button twice"
# Ctrl+C copies the sheet on show, too.
printf 'something else' | xclip -selection clipboard -i
press ctrl+c
expect_clipboard "$E2E_TMP/sheet2" "Ctrl+C on a step back"

# A Dweomer check now runs the run's next command, on its last sheet.
press d
copy_and_expect "$E2E_TMP/sheet7" "d after stepping back"
press alt+Left
copy_and_expect "$E2E_TMP/sheet6" "Alt+Left after the new sheet"
press alt+Right alt+Right
copy_and_expect "$E2E_TMP/sheet7" "Alt+Right to the end"
press e
expect_exit "$APP_PID" 30

# --replay opens on the reference's last sheet and steps back through it.
start_app "$work" --replay "$seed-$longer"
main_window
copy_and_expect "$E2E_TMP/sheet7" "--replay $seed-$longer"
press alt+Left
copy_and_expect "$E2E_TMP/sheet6" "Alt+Left after --replay"
press e
expect_exit "$APP_PID" 30
[ -s "$E2E_TMP/app.err" ] && fail "the window complained: $(cat "$E2E_TMP/app.err")"

# With --seed, or a reference that is no reference, the window does not open.
for args in "--replay $seed-3s --seed 1" "--replay $seed-3x"; do
    # shellcheck disable=SC2086
    (cd "$work" && "$QUILLOVAR" $args) >"$E2E_TMP/bad.out" 2>"$E2E_TMP/bad.err"
    status=$?
    [ "$status" -eq 2 ] || fail "quillovar $args ended with status $status, not 2"
    grep -q -- "--replay names the seed\|invalid reference" "$E2E_TMP/bad.err" ||
        fail "quillovar $args says: $(cat "$E2E_TMP/bad.err")"
done
note "--replay with --seed and a bad reference refused"

# A reference made with another list: the error box, then the start texts.
start_app "$work" --replay "$seed-3s-00000000"
close_error_box
printf 'Target: None\r\nDuration: None\r\nSpecial: No\r\nEffect: None\r\n' >"$E2E_TMP/start"
copy_and_expect "$E2E_TMP/start" "a reference of another list"
press e
expect_exit "$APP_PID" 30
