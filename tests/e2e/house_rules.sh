#!/bin/bash
# House rules on the real window, with real keys and the clipboard as the
# witness: a window started with --no-repeats --roll-dice, gone on with by
# --continue and opened with --replay, shows the sheets that 'roll --replay'
# prints for the reference with those rules; a rule changed in the right-click
# menu begins a new saved run, the one before saved as it was; and the ways
# the rules are refused.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
# Templates with dice to roll.
printf '%s\r\n' '0001 %target% takes 3d6 fire damage.' '0002 A rain of %objects% falls on %target% for d4 rounds.' \
    '0003 %caster% heals 2d8+2 hit points.' >"$work/Surges.txt"
rolls=$E2E_TMP/rolls.txt
sheets=5

# Sheets under no repeats and dice rolled that show a die rolled.
differing_seed "$work" "$rolls" "rnd-${sheets}s" $sheets '[0-9]+ \([0-9]*d[0-9]+([+-][0-9]+)?\)'
note "seed $seed"
roll "$work" --replay "$seed-${sheets}s" >"$E2E_TMP/plain.txt" || fail "roll --replay $seed-${sheets}s failed"
cmp -s "$rolls" "$E2E_TMP/plain.txt" && fail "the rules change nothing of seed $seed"

# The options at start: the start-up surge and each one typed follow them.
start_app "$work" --seed "$seed" --roll-dice --no-repeats
main_window
copy_and_expect "$E2E_TMP/sheet1" "the start-up surge under no repeats and dice rolled"
press s
copy_and_expect "$E2E_TMP/sheet2" "s"
press s s
press ctrl+c
expect_clipboard "$E2E_TMP/sheet4" "s s, Ctrl+C"
press e
expect_exit "$APP_PID" 30

# --continue goes on under the run's rules.
start_app "$work" --continue
main_window
press ctrl+c
expect_clipboard "$E2E_TMP/sheet4" "--continue"
press s
copy_and_expect "$E2E_TMP/sheet5" "s after --continue"

# The menu (House rules, then Dice rolled, by their access keys) begins a new
# run under no repeats alone, from the clock: its start-up surge is the one
# its saved reference replays, and the run before stays saved as it was.
xdotool mousemove --window "$WIN" 300 250
sleep 0.1
xdotool click 3
sleep 0.5
press r d
newest=
for _ in $(seq 1 150); do
    newest=$(cd "$work" && "$QUILLOVAR" runs | awk 'NR == 1 {print $1}')
    [[ $newest == *-rn-s-* ]] && break
    sleep 0.2
done
[[ $newest == *-rn-s-* ]] || fail "no new run under no repeats was saved: $newest"
note "new run $newest"
roll "$work" --replay "$newest" >"$E2E_TMP/new.txt" || fail "roll --replay $newest failed"
surge_text "$E2E_TMP/new.txt" 1 "$E2E_TMP/new1"
press ctrl+c
expect_clipboard "$E2E_TMP/new1" "Dice rolled unchecked in the menu"
(cd "$work" && "$QUILLOVAR" runs) | grep -q "^$seed-rnd-${sheets}s-" || fail "the run before is not saved as it was"
press e
expect_exit "$APP_PID" 30

# --replay with the rules opens on the reference's last sheet.
start_app "$work" --replay "$seed-rnd-3s"
main_window
press ctrl+c
expect_clipboard "$E2E_TMP/sheet3" "--replay $seed-rnd-3s"
press e
expect_exit "$APP_PID" 30

# A saved run with a rule this version does not know, the newest, is named
# and passed over; --continue goes on with the newest run it can read, that
# of --replay.
runs=$XDG_STATE_HOME/quillovar/runs
printf 'quillovar run 1\nbegan 2026-12-17T21:15:00.000Z\nreference 42-rnx-s\n' >"$runs/20261217T211500Z-1-00000000.run"
touch -d '+1 hour' "$runs/20261217T211500Z-1-00000000.run"
start_app "$work" --continue
main_window
press ctrl+c
expect_clipboard "$E2E_TMP/sheet3" "--continue past a run of an unknown rule"
grep -q "unknown rule 'x'" "$E2E_TMP/app.err" || fail "the unknown rule is not named: $(cat "$E2E_TMP/app.err")"
press e
expect_exit "$APP_PID" 30

# The options where a reference or a saved run brings its own rules, before
# a command, and a reference with an unknown rule: bad usage, no window.
while IFS='|' read -r said args; do
    # shellcheck disable=SC2086 # the arguments are words
    (cd "$work" && "$QUILLOVAR" $args) >/dev/null 2>"$E2E_TMP/refused.err"
    status=$?
    [ "$status" -eq 2 ] || fail "quillovar $args: status $status, not 2"
    grep -qF -- "$said" "$E2E_TMP/refused.err" || fail "quillovar $args says: $(cat "$E2E_TMP/refused.err")"
    note "refused: $args"
done <<'EOF'
--replay takes the rules from the reference: it cannot go with --no-repeats|--replay 42-s --no-repeats
--replay takes the rules from the reference: it cannot go with --only-my-list|--only-my-list --replay 42-rl-s
--continue goes on with a saved run under its own rules: it cannot go with --roll-dice|--continue --roll-dice
--roll-dice before 'roll' is an option of the window|--roll-dice roll
invalid reference '42-rx-s': unknown rule 'x'|--replay 42-rx-s
EOF

# Only my list on a list with no template: the error box comes first (what
# it says, the window's tests read), and the run begins without the rule, its
# start-up surge that of the seed under dice rolled alone.
empty=$E2E_TMP/empty
mkdir "$empty"
: >"$empty/Surges.txt"
roll "$empty" --replay "$seed-rd-s" >"$E2E_TMP/empty.txt" || fail "roll --replay $seed-rd-s failed"
surge_text "$E2E_TMP/empty.txt" 1 "$E2E_TMP/empty1"
start_app "$empty" --seed "$seed" --only-my-list --roll-dice
close_error_box
press ctrl+c
expect_clipboard "$E2E_TMP/empty1" "only my list refused, dice rolled kept"
press e
expect_exit "$APP_PID" 30
