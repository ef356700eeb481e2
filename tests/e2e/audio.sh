#!/bin/bash
# The click of the Surge button: a real mouse press, with the button still
# held, sends the samples of resources/click.wav to the sound device. SDL's
# disk driver stands in for the device and writes what it is given to a file.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

click_wav=$E2E_DIR/../../resources/click.wav
[ -f "$click_wav" ] || fail "no $click_wav"
work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"

# A seed whose start-up surge wakes no dreadful being: then nothing sounds
# before the press.
seed=
for s in $(seq 1 500); do
    if ! roll "$work" --seed "$s" --count 1 | grep -qiE 'dragon|pitfiend|tarrasque'; then
        seed=$s
        break
    fi
done
[ -n "$seed" ] || fail "no seed up to 500 starts quietly"

# The click's samples: a PCM WAV, unsigned 8 bits, one channel, its data
# chunk right after the 44-byte header.
[ "$(od -An -v -tu2 -j 20 -N 4 "$click_wav" | tr -s ' ')" = " 1 1" ] || fail "click.wav is not mono PCM"
[ "$(od -An -v -tu2 -j 34 -N 2 "$click_wav" | tr -d ' ')" = 8 ] || fail "click.wav is not 8-bit"
[ "$(od -An -c -j 36 -N 4 "$click_wav" | tr -d ' ')" = data ] || fail "click.wav has no data chunk at 36"
click_bytes=$(od -An -v -tu4 -j 40 -N 4 "$click_wav" | tr -d ' ')
od -An -v -tu1 -j 44 -N "$click_bytes" "$click_wav" | awk '{for (i = 1; i <= NF; i++) print ($i - 128) / 128}' \
    >"$E2E_TMP/click.samples"
[ "$(wc -l <"$E2E_TMP/click.samples")" -eq "$click_bytes" ] || fail "click.wav holds fewer samples than it says"

# samples FILE KIND: the device file as one sample a line, scaled to -1..1,
# read as KIND: u8, s16 or f32 (the device runs at the click's own rate and
# channels, but SDL may have been given another sample format).
samples() {
    case $2 in
    u8) od -An -v -tu1 "$1" | awk '{for (i = 1; i <= NF; i++) print ($i - 128) / 128}' ;;
    s16) od -An -v -td2 "$1" | awk '{for (i = 1; i <= NF; i++) print $i / 32768}' ;;
    f32) od -An -v -tf4 "$1" | awk '{for (i = 1; i <= NF; i++) print $i + 0}' ;;
    esac
}

# holds_click FILE: true if FILE is silence, then the whole click, then
# (maybe) more silence, read in one of the formats above.
holds_click() {
    local kind
    for kind in u8 s16 f32; do
        samples "$1" "$kind" | awk -v want="$E2E_TMP/click.samples" '
            function quiet(v) { return v < 1e-6 && v > -1e-6 }
            BEGIN {
                n = 0
                while ((getline v < want) > 0) click[n++] = v
                for (lead = 0; lead < n && quiet(click[lead]); lead++) {}
            }
            { got[m++] = $1 }
            END {
                for (first = 0; first < m && quiet(got[first]); first++) {}
                start = first - lead
                if (first == m || start < 0 || start + n > m) exit 1
                for (i = 0; i < n; i++) {
                    d = got[start + i] - click[i]
                    if (d > 1e-4 || d < -1e-4) exit 1
                }
                for (i = start + n; i < m; i++)
                    if (!quiet(got[i])) exit 1
                exit 0
            }' && { note "the device got the click ($kind samples)"; return 0; }
    done
    return 1
}

device=$E2E_TMP/device.raw
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$device
start_app "$work" --seed "$seed"
main_window

# Onto the button, and wait: moving the pointer makes no sound.
xdotool mousemove --window "$WIN" $E2E_AT_SURGE
sleep 1
all_silent "$device" || fail "the device got sound before the press"

xdotool mousedown 1
heard=
for i in $(seq 1 150); do
    sleep 0.2
    cp "$device" "$E2E_TMP/heard.raw" 2>/dev/null || continue
    if holds_click "$E2E_TMP/heard.raw"; then
        heard=1
        break
    fi
done
xdotool mouseup 1
[ -n "$heard" ] || fail "the device never got the click's samples while Surge was held down"

press e
expect_exit "$APP_PID" 30
