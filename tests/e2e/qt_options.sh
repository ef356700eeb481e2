#!/bin/bash
# Qt's options of the window reach Qt as the program's parse read them: in
# the '--name=value' form too, and never an option's value as an option. A
# platform that is not there is named as such, not taken for a missing
# display. A geometry asked for keeps the window on the screen.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
quiet_seed "$work" 1 "$E2E_TMP/rolls.txt"

# start_bare ARGS...: as start_app, with no display in the environment: the
# window finds its display, if any, through ARGS alone.
start_bare() {
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY --default-signal=INT,TERM "$QUILLOVAR" "$@") \
        >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
}

# --display=:N opens the window on that display, as -display :N does.
for form in "--display=$DISPLAY" "-display $DISPLAY"; do
    # shellcheck disable=SC2086
    start_bare $form --seed "$seed"
    main_window
    note "$form: the window is on $DISPLAY"
    press e
    expect_exit "$APP_PID" 30
done

# --platform=offscreen needs no display: the window runs until it is ended.
start_bare --platform=offscreen --seed "$seed"
sleep 2
still_running "$APP_PID" || { cat "$E2E_TMP/app.err" >&2; fail "--platform=offscreen did not run the window"; }
kill -TERM "$APP_PID"
expect_exit "$APP_PID" 20 143
note "--platform=offscreen runs without a display"

# A list named like one of Qt's options is a list, not an option of Qt's:
# '--effects -platform --seed N' opens the window (on a list that is not
# there), where Qt would look for a platform named '--seed'.
start_app "$work" --effects -platform --seed "$seed"
box=$(find_window '^quillovar$')
focus "$box"
press Return
main_window
press e
expect_exit "$APP_PID" 30
note "--effects -platform: the list's name"

# A platform plugin that is not there, named by the option or by
# QT_QPA_PLATFORM, is said to be missing, with those there are; a display
# that cannot be reached is still said to be that.
expect_said() { # WHAT PATTERN
    local status=$?
    [ "$status" -eq 1 ] || { cat "$E2E_TMP/app.err" >&2; fail "$1: status $status, not 1"; }
    grep -qE "$2" "$E2E_TMP/app.err" || { cat "$E2E_TMP/app.err" >&2; fail "$1: not said: $2"; }
    [ "$(wc -l <"$E2E_TMP/app.err")" -eq 1 ] || { cat "$E2E_TMP/app.err" >&2; fail "$1: more than one line"; }
    note "$1: $(cat "$E2E_TMP/app.err")"
}
missing="^quillovar: the window cannot open: there is no Qt platform plugin named 'nonsense' \\(those there are: .*offscreen.*xcb"
(cd "$work" && timeout 20 "$QUILLOVAR" -platform nonsense) >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err"
expect_said "-platform nonsense" "$missing"
(cd "$work" && QT_QPA_PLATFORM=nonsense timeout 20 "$QUILLOVAR") >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err"
expect_said "QT_QPA_PLATFORM=nonsense" "$missing"
# A display no server holds: far above those that -displayfd hands out from
# 0 up, so that an X server another test starts meanwhile is never it.
absent=900
while [ -e "/tmp/.X11-unix/X$absent" ] || [ -e "/tmp/.X$absent-lock" ]; do
    absent=$((absent + 1))
done
(cd "$work" && DISPLAY=:$absent timeout 20 "$QUILLOVAR" -platform xcb) >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err"
status=$?
[ "$status" -eq 1 ] && grep -q "^quillovar: the window cannot open: no display could be reached" "$E2E_TMP/app.err" ||
    { cat "$E2E_TMP/app.err" >&2; fail "a display not there: status $status"; }
note "a display not there: no display could be reached"

# -qwindowgeometry and -geometry place the window, kept inside the screen
# whatever they ask; an invalid one is refused.
right=$((E2E_SCREEN_W - E2E_WIN_W)) bottom=$((E2E_SCREEN_H - E2E_WIN_H))
while read -r line; do
    asked=${line% *} want=${line##* }
    # shellcheck disable=SC2086
    start_app "$work" $asked --seed "$seed"
    main_window
    at=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x "," y}')
    [ "$at" = "$want" ] || fail "$asked: the window is at $at, not at $want"
    note "$asked: at $at"
    press e
    expect_exit "$APP_PID" 30
done <<EOF
-qwindowgeometry +99999+99999 $right,$bottom
-geometry +99999+99999 $right,$bottom
--qwindowgeometry=-99999+5 0,5
-geometry +10+20 10,20
-qwindowgeometry -0-0 $right,$bottom
EOF
(cd "$work" && "$QUILLOVAR" -qwindowgeometry nowhere) >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err"
status=$?
[ "$status" -eq 2 ] && grep -q "^quillovar: invalid window geometry 'nowhere'" "$E2E_TMP/app.err" ||
    { cat "$E2E_TMP/app.err" >&2; fail "an invalid geometry: status $status"; }
note "an invalid geometry is refused"
