#!/bin/bash
# SIGINT and SIGTERM end the window's run at any time: while it waits for its
# effect list from a FIFO whose writer writes nothing (no event loop runs
# yet), before any sound, after a click (once the sound device is open),
# during the roar that holds the window, and while the error box of the
# start-up is open. The program then dies of that signal, with the sound
# stopped. SDL's disk driver stands in for the sound device and writes what
# it is given to a file.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
empty=$E2E_TMP/empty
mkdir "$empty"

# dreadful FILE K: true if the K-th sheet of roll's output names a being that
# roars.
dreadful() {
    awk -v k="$2" '/^Target: /{n++} n==k' "$1" | grep -qiE 'dragon|pitfiend|tarrasque'
}

# Seeds: "quiet", whose first two surges wake no dreadful being, so that only
# the click sounds; and "roaring", whose start-up surge is quiet and whose
# next one roars.
quiet= roaring=
for s in $(seq 1 2000); do
    roll "$work" --seed "$s" --count 2 >"$E2E_TMP/rolls.txt" || fail "roll --seed $s failed"
    dreadful "$E2E_TMP/rolls.txt" 1 && continue
    if dreadful "$E2E_TMP/rolls.txt" 2; then
        roaring=${roaring:-$s}
    else
        quiet=${quiet:-$s}
    fi
    [ -n "$quiet" ] && [ -n "$roaring" ] && break
done
[ -n "$quiet" ] && [ -n "$roaring" ] || fail "no quiet and roaring seeds up to 2000 (quiet '$quiet', roaring '$roaring')"
note "seeds: quiet $quiet, roaring $roaring"

# The roar's length in samples: the device runs at its format, one byte a
# sample, so a device file of fewer bytes ended before the roar did.
roar_wav=$E2E_DIR/../../resources/roar.wav
[ "$(od -An -c -j 36 -N 4 "$roar_wav" | tr -d ' ')" = data ] || fail "roar.wav has no data chunk at 36"
roar_samples=$(od -An -v -tu4 -j 40 -N 4 "$roar_wav" | tr -d ' ')

# wait_for_sound FILE: until the device has been given something not silent.
wait_for_sound() {
    local i
    for i in $(seq 1 150); do
        if [ -s "$1" ] && cp "$1" "$E2E_TMP/heard.raw" 2>/dev/null && ! all_silent "$E2E_TMP/heard.raw"; then
            return 0
        fi
        sleep 0.2
    done
    fail "the device got no sound"
}

# The device writes its file through a buffer: it shows sound only once that
# fills, which the roar does but a click may not. So after a click the sound
# is known to have reached SDL by the device file's existence: SDL opens the
# device, and with it its signal handlers, on the first sound.
wait_for_device() {
    local i
    for i in $(seq 1 150); do
        [ -e "$1" ] && return 0
        sleep 0.2
    done
    fail "the sound device was never opened"
}

# blocked_in PID PATTERN: waits until the program's main thread sleeps in a
# kernel function that PATTERN matches (the FIFO's read), for at most 10 s.
blocked_in() {
    local i
    for i in $(seq 1 100); do
        [[ $(cat "/proc/$1/wchan" 2>/dev/null) == $2 ]] && return 0
        sleep 0.1
    done
    fail "the program does not wait in $2 (it is in '$(cat "/proc/$1/wchan" 2>/dev/null)')"
}

run=0
while read -r signal when; do
    run=$((run + 1))
    device=$E2E_TMP/device$run.raw
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$device
    note "SIG$signal $when"
    limit=20
    case $when in
    reading-a-fifo-that-stays-empty)
        mkfifo "$E2E_TMP/fifo$run"
        exec {writer}<>"$E2E_TMP/fifo$run" # a writer that never writes
        start_app "$work" --seed "$quiet" --effects "$E2E_TMP/fifo$run"
        blocked_in "$APP_PID" "*pipe_read"
        limit=5
        ;;
    before-any-sound)
        start_app "$work" --seed "$quiet"
        main_window
        ;;
    after-a-click)
        start_app "$work" --seed "$quiet"
        main_window
        click_in "$WIN" $E2E_AT_SURGE
        wait_for_device "$device"
        ;;
    during-the-roar)
        start_app "$work" --seed "$roaring"
        main_window
        press s
        wait_for_sound "$device"
        ;;
    in-the-error-box)
        start_app "$empty" --seed "$quiet"
        find_window '^quillovar$' >/dev/null
        ;;
    esac
    kill -s "$signal" "$APP_PID"
    expect_exit "$APP_PID" "$limit" $((128 + $(kill -l "$signal")))
    [ "$when" = reading-a-fifo-that-stays-empty ] && exec {writer}>&-
    if [ "$when" = during-the-roar ]; then
        size=$(stat -c %s "$device")
        [ "$size" -lt "$roar_samples" ] ||
            fail "the device got $size bytes, the whole roar ($roar_samples samples): the signal did not cut it"
        note "the roar was cut after $size of its $roar_samples samples"
    fi
done <<'EOF'
INT reading-a-fifo-that-stays-empty
TERM reading-a-fifo-that-stays-empty
INT before-any-sound
TERM before-any-sound
INT after-a-click
TERM after-a-click
INT during-the-roar
TERM during-the-roar
TERM in-the-error-box
EOF
