#!/bin/bash
# Runs saved between windows, with real keys on the real window and a
# private $XDG_STATE_HOME: a run rolled and ended by E, by kill -9 and by
# SIGTERM, each time taken up again by --continue on its last sheet, where
# the next Surge is the run's next sheet; 'runs' lists it. Then a table of stores
# that cannot be written, where the window goes on and says so once, and a
# store with damaged and foreign files, which are passed over.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt
store=$XDG_STATE_HOME/quillovar/runs

# Twelve quiet surges: no roar holds the window.
quiet_seed "$work" 12 "$rolls"
note "seed $seed"
for k in $(seq 1 12); do
    surge_text "$rolls" "$k" "$E2E_TMP/expected$k"
done

# runs_line: the one run the store holds, as 'runs' lists it; 'runs' must
# say nothing on stderr.
runs_line() {
    "$QUILLOVAR" runs >"$E2E_TMP/runs.out" 2>"$E2E_TMP/runs.err" || fail "runs failed: $(cat "$E2E_TMP/runs.err")"
    [ -s "$E2E_TMP/runs.err" ] && fail "runs complains: $(cat "$E2E_TMP/runs.err")"
    [ "$(wc -l <"$E2E_TMP/runs.out")" -eq 1 ] || fail "runs lists $(wc -l <"$E2E_TMP/runs.out") runs, not 1"
    cat "$E2E_TMP/runs.out"
}

# saved SHEETS: waits until the store's run holds SHEETS sheets.
saved() {
    local i
    for i in $(seq 1 50); do
        runs_line | grep -q "  $1 sheets  " && return 0
        sleep 0.1
    done
    fail "the store holds $(runs_line), not $1 sheets"
}

# A run of three sheets, ended by E.
start_app "$work" --seed "$seed"
main_window
copy_and_expect "$E2E_TMP/expected1" "start-up"
press s s
copy_and_expect "$E2E_TMP/expected3" "two surges"
press e
expect_exit "$APP_PID" 30
line=$(runs_line)
note "runs: $line"
[[ $line =~ ^$seed-3s-[0-9a-f]{8}\ \ [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z\ \ 3\ sheets\ \ $work/Surges.txt$ ]] ||
    fail "runs lists '$line'"
"$QUILLOVAR" runs --json | grep -q "^{\"began\":\"[^\"]*\",\"changed\":\"[^\"]*\",\"file\":\"$store/[^\"]*\.run\",\"list\":\"$work/Surges.txt\",\"reference\":\"$seed-3s-[0-9a-f]*\",\"sheets\":3}$" ||
    fail "runs --json lists $("$QUILLOVAR" runs --json)"
[ "$(stat -c %a "$XDG_STATE_HOME/quillovar")" = 700 ] && [ "$(stat -c %a "$store")" = 700 ] ||
    fail "the store's folders are not 0700"
[ "$(stat -c %a "$store"/*.run)" = 600 ] || fail "the run's file is not 0600"

# --continue, from another folder: the last sheet, no sound; the next Surge
# is the run's fourth sheet. Then kill -9 right after it is on show.
start_app "$E2E_TMP" --continue
main_window
copy_and_expect "$E2E_TMP/expected3" "--continue after E"
press s
copy_and_expect "$E2E_TMP/expected4" "a Surge after --continue"
kill -KILL "$APP_PID"
expect_exit "$APP_PID" 10 137
saved 4

# Killed at any moment: a Surge and kill -9 at once leave the run with or
# without that sheet, never damaged; --continue then goes on from there.
start_app "$work" --continue
main_window
copy_and_expect "$E2E_TMP/expected4" "--continue after kill -9"
press s s
copy_and_expect "$E2E_TMP/expected6" "two more surges"
press s
kill -KILL "$APP_PID"
expect_exit "$APP_PID" 10 137
sheets=$(runs_line | sed -n 's/.*  \([0-9]*\) sheets  .*/\1/p')
[ "$sheets" = 6 ] || [ "$sheets" = 7 ] || fail "after kill -9 the run holds '$sheets' sheets, not 6 or 7"
note "kill -9 during a Surge left $sheets sheets"
start_app "$work" --continue
main_window
copy_and_expect "$E2E_TMP/expected$sheets" "--continue after kill -9 during a Surge"
press s
copy_and_expect "$E2E_TMP/expected$((sheets + 1))" "the next Surge"
# SIGTERM ends it as E does, the run saved.
kill -TERM "$APP_PID"
expect_exit "$APP_PID" 30 143
saved $((sheets + 1))

# A store that cannot be written: the window rolls on, one line on stderr
# says why, and it ends with status 0. The read-only and the full store are
# real tmpfs mounts, in a mount namespace of the program's own, where the
# system lets this test make one.
mounts=
if unshare -m true 2>/dev/null && unshare -m mount -t tmpfs tmpfs "$E2E_TMP" 2>/dev/null; then
    mounts=1
fi
while read -r kind why; do
    state=$E2E_TMP/state-$kind
    program=("$QUILLOVAR")
    case $kind in
    state-home-a-file) : >"$state" ;;
    read-only | full)
        if [ -z "$mounts" ]; then
            note "skipped $kind: no mount namespace to be had"
            continue
        fi
        mkdir "$state"
        # The mount, and a file that fills the full one, then the program.
        cat >"$E2E_TMP/mounted-$kind" <<SCRIPT
#!/bin/bash
set -e
if [ $kind = read-only ]; then
    mount -t tmpfs -o ro,size=64k tmpfs "$state"
else
    mount -t tmpfs -o size=64k tmpfs "$state"
    mkdir -p "$state/quillovar/runs"
    dd if=/dev/zero of="$state/fill" bs=4k 2>/dev/null || true
fi
exec "$QUILLOVAR" "\$@"
SCRIPT
        chmod +x "$E2E_TMP/mounted-$kind"
        program=(unshare -m "$E2E_TMP/mounted-$kind")
        ;;
    esac
    note "a store that cannot be written: $kind"
    (cd "$work" && exec env --default-signal=INT,TERM XDG_STATE_HOME="$state" "${program[@]}" --seed "$seed") \
        >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    main_window
    press s
    copy_and_expect "$E2E_TMP/expected2" "a Surge, $kind"
    press e
    expect_exit "$APP_PID" 30
    [ "$(grep -c . "$E2E_TMP/app.err")" -eq 1 ] || fail "stderr holds: $(cat "$E2E_TMP/app.err")"
    grep -q "^quillovar: This run is not being saved: .*$why" "$E2E_TMP/app.err" ||
        fail "stderr says: $(cat "$E2E_TMP/app.err")"
done <<'EOF'
state-home-a-file Not a directory
read-only Read-only file system
full No space left on device
EOF

# A damaged store: a foreign file, a run of another version, a torn run;
# 'runs' names them and lists the good runs, and --continue opens the
# newest good one.
printf 'hello\n' >"$store/foreign.run"
printf 'quillovar run 9\n' >"$store/newer.run"
touch -d '2000-01-01' "$store"/*.run
good=$(ls "$store"/2*.run)
printf 'ss\0\0\0' >>"$good"
"$QUILLOVAR" runs >"$E2E_TMP/runs.out" 2>"$E2E_TMP/runs.err" || fail "runs fails on a damaged store"
grep -q "foreign.run: it is no run saved by quillovar; passed over" "$E2E_TMP/runs.err" ||
    fail "runs does not name the foreign file: $(cat "$E2E_TMP/runs.err")"
grep -q "newer.run: it was saved by another version" "$E2E_TMP/runs.err" ||
    fail "runs does not name the file of another version: $(cat "$E2E_TMP/runs.err")"
grep -q "3 bytes after its last command are none" "$E2E_TMP/runs.err" ||
    fail "runs does not name the torn tail: $(cat "$E2E_TMP/runs.err")"
grep -q "  $((sheets + 3)) sheets  " "$E2E_TMP/runs.out" || fail "runs lists $(cat "$E2E_TMP/runs.out")"
start_app "$work" --continue
main_window
copy_and_expect "$E2E_TMP/expected$((sheets + 3))" "--continue on a damaged store"
press e
expect_exit "$APP_PID" 30
grep -q "foreign.run: it is no run saved by quillovar; passed over" "$E2E_TMP/app.err" ||
    fail "the window does not name the foreign file: $(cat "$E2E_TMP/app.err")"

# A store that may be read but not written: --continue opens the run all
# the same, says once that it is not being saved, and leaves it as it was.
if [ -n "$mounts" ]; then
    cat >"$E2E_TMP/read-only-store" <<SCRIPT
#!/bin/bash
set -e
mount --bind "$XDG_STATE_HOME" "$XDG_STATE_HOME"
mount -o remount,bind,ro "$XDG_STATE_HOME"
exec "$QUILLOVAR" "\$@"
SCRIPT
    chmod +x "$E2E_TMP/read-only-store"
    rm -f "$store/foreign.run" "$store/newer.run"
    (cd "$work" && exec env --default-signal=INT,TERM unshare -m "$E2E_TMP/read-only-store" --continue) \
        >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    main_window
    copy_and_expect "$E2E_TMP/expected$((sheets + 3))" "--continue on a read-only store"
    press s
    copy_and_expect "$E2E_TMP/expected$((sheets + 4))" "a Surge on a read-only store"
    press e
    expect_exit "$APP_PID" 30
    [ "$(grep -c . "$E2E_TMP/app.err")" -eq 1 ] &&
        grep -q "^quillovar: This run is not being saved: cannot write .*: Read-only file system$" "$E2E_TMP/app.err" ||
        fail "stderr says: $(cat "$E2E_TMP/app.err")"
    grep -q "  $((sheets + 3)) sheets  " <(runs_line) || fail "the read-only run changed: $(runs_line)"
else
    note "skipped --continue on a read-only store: no mount namespace to be had"
fi

# With no saved run, --continue says so and starts as usual: a new run of
# one sheet, saved.
rm -rf "$store"
start_app "$work" --continue
main_window
for i in $(seq 1 50); do
    "$QUILLOVAR" runs 2>/dev/null | grep -q "  1 sheet  " && break
    sleep 0.1
done
"$QUILLOVAR" runs | grep -q "  1 sheet  " || fail "the new run is not saved: $("$QUILLOVAR" runs)"
press e
expect_exit "$APP_PID" 30
grep -q "^quillovar: no saved run to continue; a new run begins$" "$E2E_TMP/app.err" ||
    fail "stderr says: $(cat "$E2E_TMP/app.err")"

# Usage and trouble, each with its status and message.
while IFS='|' read -r args status message; do
    read -ra words <<<"$args"
    got=$("$QUILLOVAR" "${words[@]}" 2>&1 >/dev/null)
    code=$?
    [ "$code" = "$status" ] || fail "quillovar $args: status $code, not $status ($got)"
    [[ $got == *"$message"* ]] || fail "quillovar $args says: $got"
done <<'EOF2'
--continue --seed 3|2|--continue goes on with a saved run, its seed and its commands: it cannot go with --seed
--continue --replay 1-s|2|it cannot go with --replay
--continue roll|2|--continue before 'roll' is an option of the window
runs extra|2|runs takes no arguments: 'extra'
EOF2
: >"$E2E_TMP/not-a-folder"
got=$(XDG_STATE_HOME=$E2E_TMP/not-a-folder "$QUILLOVAR" runs 2>&1 >/dev/null)
code=$?
[ "$code" = 2 ] && [[ $got == *"cannot read the folder: Not a directory"* ]] ||
    fail "runs on a state home that is a file: status $code, $got"
note "usage and trouble ok"
