#!/bin/bash
# Qt's options of the window reach Qt as the program's parse read them: in
# the '--name=value' form too, and never an option's value as an option.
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
