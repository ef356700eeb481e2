#!/bin/bash
# The sounds through a real sound server: a private PulseAudio with a null
# sink, its monitor recorded by parec (tests/e2e/soundprobe.py).
#   - a real mouse press on Surge is heard: the whole click reaches the sink;
#   - the roar of a dreadful being is heard whole before the lines change;
#   - the server killed, while idle (the device closed) and while the roar
#     plays (the device open): the program neither stalls nor crashes; later
#     sounds are silent, the rest works.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

click_wav=$E2E_DIR/../../resources/click.wav
roar_wav=$E2E_DIR/../../resources/roar.wav
work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt

# A seed whose start-up surge is quiet and whose next one wakes a dreadful
# being; the one after is the third sheet.
seed=
for s in $(seq 1 3000); do
    roll "$work" --seed "$s" --count 3 >"$rolls" || fail "roll --seed $s failed"
    if awk '/^Target: /{n++} tolower($0) ~ /dragon|pitfiend|tarrasque/ {r[n]=1} END{exit !(!r[1] && r[2])}' "$rolls"
    then
        seed=$s
        break
    fi
done
[ -n "$seed" ] || fail "no seed up to 3000 is quiet first and roars next"
note "seed $seed"
for k in 1 2 3; do
    surge_text "$rolls" "$k" "$E2E_TMP/expected$k"
done

# loud WAV: how a WAV of this program (8-bit mono PCM, 22050 Hz, its data
# right after the 44-byte header) sounds to the probe: the milliseconds from
# its first loud sample (600 of 32767) to its last, and the milliseconds that
# are loud.
loud() {
    local bytes
    bytes=$(od -An -v -tu4 -j 40 -N 4 "$1" | tr -d ' ')
    od -An -v -tu1 -j 44 -N "$bytes" "$1" | awk '
        { for (i = 1; i <= NF; i++) { n++; v = ($i - 128) * 256; if (v >= 600 || v <= -600) { if (!f) f = n; l = n; c++ } } }
        END { printf "%.0f %.1f\n", (l - f + 1) * 1000 / 22050, c * 1000 / 22050 }'
}
read -r click_span click_loud <<<"$(loud "$click_wav")"
read -r roar_span roar_loud <<<"$(loud "$roar_wav")"
note "click.wav loud for $click_loud ms in $click_span ms, roar.wav for $roar_loud ms in $roar_span ms"

# whole WHAT SPAN LOUD FILE_SPAN FILE_LOUD: a sound was heard whole: as many
# loud milliseconds as in the file (within 10 %, resampling moves the edges)
# over no less time. A loaded machine may leave gaps of silence in it (the
# server runs dry), which lengthen it but take nothing away.
whole() {
    awk -v s="$2" -v l="$3" -v fs="$4" -v fl="$5" \
        'BEGIN { d = l - fl; if (d < 0) d = -d; exit !(d <= 0.1 * fl + 1 && s >= fs - 5) }' ||
        fail "$1 was loud for $3 ms in $2 ms, not for $5 ms in $4 ms as in its file"
}

# The Surge sheet's four value lines, in window coordinates.
sheet_box="152 120 529 177"

# A session: the server, the program with the seed, its window.
session() {
    start_pulse
    start_app "$work" --seed "$seed"
    main_window
}

# after_kill WHAT: with the server gone, the window still rolls, copies and
# exits: s rolls the sheet after the one on show, Dweomer (which sounds the
# click) and a click on Surge answer, and e ends the program with status 0.
after_kill() {
    local next=$1
    copy_and_expect "$E2E_TMP/expected$next" "$2"
    press d
    click_in "$WIN" $E2E_AT_SURGE
    click_in "$WIN" $E2E_AT_DWEOMER
    press e
    expect_exit "$APP_PID" 20
    grep -i 'error\|abort\|segmentation' "$E2E_TMP/app.err" && fail "the program complained"
    return 0
}

kill_server() {
    kill -9 "$PULSE_PID"
    wait "$PULSE_PID" 2>/dev/null
    forget "$PULSE_PID"
    note "PulseAudio killed"
}

# ---- 1: the click, the roar, then the server killed while idle ----
session

# A press, and the pointer off the button before the release: the click
# sounds and no command runs.
probe latency "$WIN" $E2E_AT_SURGE 1 >"$E2E_TMP/press" || fail "the probe failed"
read -r _ _ ms span loudness <"$E2E_TMP/press"
[ "$ms" != silent ] || fail "a mouse press on Surge was not heard"
whole "the click" "$span" "$loudness" "$click_span" "$click_loud"
note "click heard $ms ms after the press, loud for $loudness ms in $span ms"
copy_and_expect "$E2E_TMP/expected1" "the press (no roll)"

# s rolls the second sheet, which roars: the lines may change only once the
# roar has been heard to its end.
coproc ROAR { probe roar "$WIN" $sheet_box 20; }
read -r ready <&"${ROAR[0]}"
[ "$ready" = ready ] || fail "the probe did not start"
press s
read -r _ first last loudness span <&"${ROAR[0]}"
read -r _ change <&"${ROAR[0]}"
wait "$ROAR_PID" 2>/dev/null
[ "$first" != none ] || fail "no roar was heard"
[ "$change" != none ] || fail "the lines never changed after s"
note "roar heard from $first to $last ms (loud for $loudness ms), the lines changed at $change ms"
whole "the roar" "$span" "$loudness" "$roar_span" "$roar_loud"
# The program hears the end a little before the recorder does: the last
# samples are still in the server's buffers when the device asks for more.
[ "$change" -ge $((last - 100)) ] || fail "the lines changed at $change ms, before the roar ended at $last ms"
copy_and_expect "$E2E_TMP/expected2" "s (after the roar)"

# Idle long enough for the program to have closed its device: the next
# sounds find no server to open one on.
sleep 3
kill_server
press s
after_kill 3 "s, with the server gone"

# ---- 2: the server killed while the roar plays ----
session
press s
sleep 1
kill_server
# The roar's wait ends with the device: the lines change in a few seconds.
copy_and_expect "$E2E_TMP/expected2" "s, the server killed mid-roar"
press s
after_kill 3 "s after that"
