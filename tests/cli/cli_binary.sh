#!/bin/bash
# The command line against the built program, with no display at all.
# cli_binary.sh PROGRAM FIXTURES SECTION runs one section, named as in the
# case at the end, in a scratch folder of its own: the sections run side by
# side, each its own CTest entry.
# QUILLOVAR_SANITIZE=1 (a sanitizer build) skips the memory limits: the
# memory section ends with status 77, skipped.
set -u
if [[ $# -ne 3 ]]; then
    echo "usage: $0 PROGRAM FIXTURES SECTION" >&2
    exit 2
fi
program=$1
fixtures=$2
section=$3
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# No effect list anywhere but where a case puts one.
unset XDG_DATA_HOME
export HOME=$work/home XDG_DATA_DIRS=$work/no-lists
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect STATUS STDERR-PATTERN ARGS...: exit status and a piece of stderr.
expect() {
    local status=$1 pattern=$2
    shift 2
    "$program" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [[ $got -ne $status ]] || { [[ -n $pattern ]] && ! grep -q -- "$pattern" "$work/err"; }; then
        fail "quillovar $* -> status $got (want $status), stderr:"; cat "$work/err"
    fi
}

# expect_out STDOUT-PATTERN ARGS...: status 0 and a piece of stdout.
expect_out() {
    local pattern=$1
    shift
    "$program" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [[ $got -ne 0 ]] || ! grep -q -- "$pattern" "$work/out"; then
        fail "quillovar $* -> status $got, no '$pattern' in stdout:"; head -5 "$work/out"; cat "$work/err"
    fi
}

# still_running PID: true while a background job of this shell with that id
# runs (the id of a job that ended and was reaped may be reused).
still_running() {
    [[ " $(jobs -pr | tr '\n' ' ') " == *" $1 "* ]]
}

# ---- Usage and the basic commands ----------------------------------------
section_usage() {
    expect 2 "Unknown option 'nope'" --nope
    expect 2 "unknown command 'dance'" dance
    expect 2 "invalid seed" --seed 99999999999
    expect 2 "invalid count" roll --count x
    expect 2 "File not found" roll --effects "$work/none.txt"
    expect 2 "File not found" check
    expect 0 "" --help
    expect 0 "" --version
    expect 0 "" roll --help
    expect 1 "" check "$fixtures/findings.txt"
    expect 0 "Surges.txt: File not found." roll --seed 3
    expect 0 "looked for Surges.txt, $HOME/.local/share/quillovar/Surges.txt, .*$work/no-lists/quillovar/Surges.txt; rolling the built-in effects only$" roll --seed 3
    expect 2 "no effect list found; looked for Surges.txt, $HOME/.local/share/quillovar/Surges.txt" check

    # A seeded roll prints the same surges every time, and the list is used.
    cp "$fixtures/Surges.txt" .
    local first second lines
    first=$("$program" roll --seed 77 --count 30)
    second=$("$program" roll --seed 77 --count 30)
    if [[ "$first" != "$second" ]] || ! grep -q "The sky turns plaid.\|hiccups\|trade places" <<<"$first"; then
        fail "seeded rolls differ or ignore Surges.txt"
    fi
    if [[ "$("$program" --version)" != "quillovar ${QUILLOVAR_VERSION:?the version comes from CTest}" ]]; then
        fail "--version"
    fi
    lines=$("$program" roll --seed 1 --count 1000 --json | wc -l)
    if [[ $lines -ne 1000 ]]; then
        fail "--count 1000 --json printed $lines lines"
    fi
}

# ---- Output that cannot be written ---------------------------------------
section_unwritable_output() {
    cp "$fixtures/Surges.txt" .
    # Every command, into a full device and into a closed stdout: status 2,
    # which is never one of a command's own outcomes (check's findings,
    # edit's editor that could not be opened).
    mkdir -p "$HOME/.local/share/quillovar"
    cp "$fixtures/Surges.txt" "$HOME/.local/share/quillovar/Surges.txt"
    local args status
    while read -r -a args; do
        "$program" "${args[@]}" >/dev/full 2>"$work/err"
        status=$?
        if [[ $status -ne 2 ]] || ! grep -qx "quillovar: write error: No space left on device" "$work/err"; then
            fail "quillovar ${args[*]} >/dev/full -> status $status:"; cat "$work/err"
        fi
        "$program" "${args[@]}" >&- 2>"$work/err"
        status=$?
        if [[ $status -ne 2 ]] || ! grep -qx "quillovar: write error: Bad file descriptor" "$work/err"; then
            fail "quillovar ${args[*]} >&- -> status $status:"; cat "$work/err"
        fi
    done <<EOF
roll --count 5
roll --count 5 --json
check Surges.txt
check $fixtures/findings.txt
edit
--help
--help-all
--version
roll --help
check --help-all
EOF
    # Messages that cannot be written: bad usage stays status 2.
    for args in "--bogus" "roll --count x" "check a b"; do
        # shellcheck disable=SC2086
        "$program" $args >"$work/out" 2>/dev/full
        status=$?
        [[ $status -eq 2 ]] || fail "quillovar $args 2>/dev/full -> status $status"
    done
    rm -r "$HOME/.local/share/quillovar"

    # A pipe closed early ends the run at once, with SIGPIPE ignored (as some
    # shells and services leave it) or not.  A run that went on would take
    # minutes: the timeout only keeps a fault from hanging the suite.
    (
        trap '' PIPE
        timeout 60 "$program" roll --count 100000000 2>"$work/err" | head -1 >"$work/out"
        echo "${PIPESTATUS[0]}" >"$work/status"
    )
    if [[ $(cat "$work/status") -ne 2 ]] || ! grep -qx "quillovar: write error: Broken pipe" "$work/err" ||
        ! grep -q "^Target: " "$work/out"; then
        fail "roll into a closed pipe, SIGPIPE ignored -> status $(cat "$work/status"):"; cat "$work/err"
    fi
    timeout 60 "$program" roll --count 100000000 2>"$work/err" | head -1 >/dev/null
    status=${PIPESTATUS[0]}
    if [[ $status -ne 141 ]]; then # killed by SIGPIPE, as a filter is
        fail "roll into a closed pipe -> status $status"; cat "$work/err"
    fi
}

# ---- check - reads standard input ------------------------------------------
section_check_stdin() {
    # Each case: the list's bytes (printf format), the exit status, and the
    # last line that check prints.
    local bytes want last status
    while IFS='|' read -r bytes want last; do
        # shellcheck disable=SC2059
        printf "$bytes" | "$program" check - >"$work/out" 2>"$work/err"
        status=$?
        if [[ $status -ne $want ]] || [[ "$(tail -n 1 "$work/out")" != "$last" ]]; then
            fail "printf '$bytes' | check - -> status $status (want $want):"; cat "$work/out" "$work/err"
        fi
    done <<'CASES'
0001 caf\xc3\xa9 %%caster%%\r\n|0|1 template, 0 of them set the Target line to "See effect."; read as UTF-8
0001 caf\xe9\r\n|0|1 template, 1 of them set the Target line to "See effect."; read as Windows-1252
\xef\xbb\xbf0001 A\r\n0002 B\r\n|0|2 templates, 2 of them set the Target line to "See effect."; read as UTF-8
|1|0 templates, 0 of them set the Target line to "See effect."; read as Windows-1252
CASES
    printf '0001 A\r\n' | "$program" check - >"$work/out" 2>&1
    grep -q "^(standard input)" "$work/out" && fail "check - names a clean list: $(cat "$work/out")"
    printf 'Rain\r\n' | "$program" check - >"$work/out" 2>&1
    grep -q "^(standard input):1: text in characters 1 to 5" "$work/out" || fail "check - names no line: $(cat "$work/out")"
}

# ---- check reads every source once ----------------------------------------
section_check_sources() {
    # Each list through each source gives the report and the exit status of
    # the check of the file itself, each finding named after its source.
    # The read that tells the encoding stops within the first lines of the
    # 3,000 after a byte order mark; the check reads them all.
    cp "$fixtures/Surges.txt" "$fixtures/findings.txt" .
    { printf '\xef\xbb\xbf'; seq 1 3000 | awk '{ printf "%04d The %%target%% sings%s.\r\n", $1 % 10000, ($1 % 300 ? "" : " %Foo%") }'; } >bom.txt
    : >empty.txt
    "$program" check bom.txt | tail -n 1 | grep -q "^3000 templates" || fail "check bom.txt counts no 3000 templates"
    local list source status wantStatus
    while read -r list source; do
        "$program" check "$list" >"$work/want" 2>&1
        wantStatus=$?
        sed -E "s|^$list:([0-9])|NAME:\1|" "$work/want" >"$work/want.named"
        rm -f fifo
        case $source in
        process) "$program" check <(cat "$list") >"$work/got" 2>&1 ;;
        fifo)
            mkfifo fifo
            # The writer waits for a reader to open the FIFO; not for ever.
            timeout 10 sh -c 'cat "$1" >fifo' sh "$list" &
            "$program" check fifo >"$work/got" 2>&1 ;;
        fifo-late)
            # check waits for a writer that comes after it, as cat does.
            mkfifo fifo
            (sleep 0.3; timeout 10 sh -c 'cat "$1" >fifo' sh "$list") &
            timeout 20 "$program" check fifo >"$work/got" 2>&1 ;;
        /dev/stdin) cat "$list" | "$program" check /dev/stdin >"$work/got" 2>&1 ;;
        /dev/stdin-file) "$program" check /dev/stdin <"$list" >"$work/got" 2>&1 ;;
        -) cat "$list" | "$program" check - >"$work/got" 2>&1 ;;
        /dev/null) "$program" check /dev/null >"$work/got" 2>&1 ;;
        esac
        status=$?
        wait
        sed -E 's|^[^:]*:([0-9])|NAME:\1|' "$work/got" >"$work/got.named"
        if [[ $status -ne $wantStatus ]] || ! cmp -s "$work/want.named" "$work/got.named"; then
            fail "check $list through $source -> status $status (want $wantStatus):"
            diff "$work/want.named" "$work/got.named" | head -5
        fi
    done <<'CASES'
Surges.txt process
Surges.txt fifo
Surges.txt fifo-late
Surges.txt /dev/stdin
Surges.txt /dev/stdin-file
Surges.txt -
findings.txt process
findings.txt fifo
findings.txt /dev/stdin
findings.txt -
bom.txt process
bom.txt fifo
bom.txt fifo-late
bom.txt /dev/stdin
bom.txt /dev/stdin-file
bom.txt -
empty.txt /dev/null
CASES
}

# ---- File names are bytes ------------------------------------------------
section_file_names() {
    local name=$'caf\xe9.txt' locale status
    cp "$fixtures/findings.txt" "$name"
    for locale in C.UTF-8 C; do
        LC_ALL=$locale "$program" check "$name" >"$work/out" 2>"$work/err"
        status=$?
        if [[ $status -ne 1 ]] || ! head -n 1 "$work/out" | LC_ALL=C grep -q "^$name:2: %Target%"; then
            fail "LC_ALL=$locale check \$'caf\\xe9.txt' -> status $status:"; cat "$work/err"
        fi
        LC_ALL=$locale "$program" roll --seed 5 --effects "$name" >"$work/out" 2>"$work/err"
        status=$?
        if [[ $status -ne 0 ]] || [[ -s "$work/err" ]]; then
            fail "LC_ALL=$locale roll --effects \$'caf\\xe9.txt' -> status $status:"; cat "$work/err"
        fi
    done
}

# ---- Options before the command ------------------------------------------
section_options_first() {
    cp "$fixtures/Surges.txt" .
    if [[ "$("$program" --seed 42 roll --count 3)" != "$("$program" roll --seed 42 --count 3)" ]] ||
        [[ "$("$program" --seed 42 roll)" == "$("$program" --seed 43 roll)" ]]; then
        fail "--seed 42 roll is not roll --seed 42"
    fi
    # A long option takes one dash or two on either side of the command.
    if [[ "$("$program" roll -seed 42 -count 3)" != "$("$program" roll --seed 42 --count 3)" ]] ||
        [[ "$("$program" roll -seed 42 -n3 -json)" != "$("$program" -seed 42 roll --count 3 --json)" ]]; then
        fail "roll -seed 42 -count 3 is not roll --seed 42 --count 3"
    fi
    expect 2 "-platform is an option of the window, not of 'roll'" roll -platform offscreen
    expect 2 "Unknown option 'nope'" check -nope
    expect 2 "invalid seed 'abc'" --seed abc roll
    expect 2 "version takes no command" -v roll
    expect 2 "-platform is an option of the window" -platform offscreen roll
    expect 2 "Unknown option 'seed'" --seed 1 check
    expect_out "Usage: quillovar roll \[options\]" --help roll
    expect_out "Usage: quillovar check \[options\] \[FILE\]" -h check
}

# ---- --help-all, at every level ------------------------------------------
section_help_all() {
    cp "$fixtures/Surges.txt" .
    expect_out "--platform <platformName\[:options\]>" --help-all
    expect_out "--platform <platformName\[:options\]>" roll --help-all
    expect_out "--platform <platformName\[:options\]>" check --help-all
    expect_out "Usage: quillovar roll \[options\]" roll --help-all
    expect_out "Copy ends each line with CR LF and roll with LF" roll --help

    # Qt's options of the window are taken: the window opens and its event
    # loop waits for events, until SIGTERM ends it, rather than the run
    # stopping at "Unknown options".  The waits are bounded, so that a window
    # that never comes up or never ends fails the case instead of hanging it.
    local options pid up status
    for options in "-platform offscreen" \
        "--platform offscreen -display :5 -reverse -qwindowtitle Surges --seed 4 -style Fusion"; do
        # SIGTERM at its default action, whatever this shell was given.
        # shellcheck disable=SC2086
        SDL_AUDIODRIVER=none env --default-signal=TERM "$program" $options >"$work/out" 2>"$work/err" &
        pid=$!
        # The main thread asleep in poll(): the event loop waits.
        up=0
        for _ in $(seq 1 600); do
            still_running "$pid" || break
            if [[ $(cat "/proc/$pid/wchan" 2>/dev/null) == *poll* ]]; then
                up=1
                break
            fi
            sleep 0.05
        done
        # A run that ended by itself is told by its status below.
        if [[ $up -ne 1 ]] && still_running "$pid"; then
            fail "quillovar $options: no event loop waits after 30 s (the program is in '$(cat "/proc/$pid/wchan")')"
        fi
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 1 200); do
            still_running "$pid" || break
            sleep 0.05
        done
        if still_running "$pid"; then
            fail "quillovar $options: still running 10 s after SIGTERM"
            kill -KILL "$pid" 2>/dev/null
        fi
        wait "$pid"
        status=$?
        if [[ $status -ne 143 ]] || grep -q "Unknown option" "$work/err"; then
            fail "quillovar $options -> status $status (want the window, ended by SIGTERM):"; cat "$work/err"
        fi
    done
}

# ---- No display ----------------------------------------------------------
section_no_display() {
    expect 1 "the window needs a display, and there is none"
    expect 1 "'quillovar roll', 'quillovar check', 'quillovar import'.* work without one" --seed 5
    expect 1 "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland)" -platform xcb
    DISPLAY=/nonexistent/x:0 "$program" >"$work/out" 2>"$work/err"
    local status=$?
    if [[ $status -ne 1 ]] || ! grep -q "^quillovar: the window cannot open: no display could be reached" "$work/err" ||
        grep -q "Reinstalling" "$work/err"; then
        fail "DISPLAY naming no display -> status $status:"; cat "$work/err"
    fi
    if [[ $("$program" 2>&1 >/dev/null | wc -l) -ne 1 ]]; then
        fail "more than one line on stderr without a display"
    fi
}

# ---- Terminal output -----------------------------------------------------
section_terminal() {
    # roll shows the list's control characters as \xNN on a terminal, and
    # writes them as they are into a pipe.
    cp "$fixtures/escapes.txt" escapes.txt
    script -qec "'$program' roll --seed 3 --count 200 --effects escapes.txt" /dev/null >"$work/tty" 2>&1
    "$program" roll --seed 3 --count 200 --effects escapes.txt >"$work/pipe"
    if ! grep -q 'bell \\x07 euro' "$work/tty" || grep -q $'\x07' "$work/tty"; then
        fail "roll on a terminal shows a raw control character"; grep -a -m1 "bell" "$work/tty" | od -c | head -3
    fi
    if ! grep -q $'bell \x07 euro' "$work/pipe"; then
        fail "roll into a pipe changed a control character"
    fi

    # A file name with an escape sequence shows escaped in a message to a
    # terminal, and goes as it is into a pipe.
    export QUILLOVAR_NAME=$'owned\e]0;title\a.txt' QUILLOVAR_PROGRAM=$program
    # shellcheck disable=SC2016
    script -qec '"$QUILLOVAR_PROGRAM" roll --effects "$QUILLOVAR_NAME"' /dev/null >"$work/tty" 2>&1
    if ! grep -q 'owned\\x1B\]0;title\\x07.txt: File not found' "$work/tty" || grep -q $'\e' "$work/tty"; then
        fail "a file name's escape sequence reached the terminal"; od -c "$work/tty" | head -5
    fi
    "$program" roll --effects "$QUILLOVAR_NAME" 2>"$work/err"
    grep -qF "$QUILLOVAR_NAME: File not found" "$work/err" || fail "a file name changed on its way into a pipe"
}

# ---- check on a hostile list, and memory that runs out --------------------
section_memory() {
    if [[ ${QUILLOVAR_SANITIZE:-0} == 1 ]]; then
        echo "skipped: a sanitizer build reserves more address space than the limits allow"
        exit 77
    fi
    # 13 MB: 50,000 lines of %a% repeated.  The findings are streamed and
    # folded; the old check held all 4.2 million and ran out of memory here.
    # Each line is too long for the window too (it breaks between "%%"): two
    # findings folded.
    local line
    line=0001\ $(printf '%%a%%%.0s' {1..85})
    yes "$line" | head -n 50000 >hostile.txt
    (ulimit -v 400000; "$program" check hostile.txt >"$work/out" 2>"$work/err"; echo $? >"$work/status")
    if [[ $(cat "$work/status") -ne 1 ]] || [[ $(wc -l <"$work/out") -ne 23 ]] ||
        ! grep -q "^hostile.txt:11-50000: the same on 49990 more lines: %a% is no placeholder" "$work/out" ||
        ! grep -q "^hostile.txt:11-50000: the same on 49990 more lines: the template needs about 8 lines" "$work/out"; then
        fail "check of a hostile list under ulimit -v 400000 -> status $(cat "$work/status"):"; cat "$work/err"
    fi
    # 64 MiB of empty lines costs the list next to nothing; with a short
    # template after every empty line, its 16.7 million offsets and text do
    # not fit in 200 MB beside the program: a clear message and status 2, no
    # abort.
    head -c 67108864 /dev/zero | tr '\0' '\n' >empty-lines.txt
    (ulimit -v 200000; "$program" roll --effects empty-lines.txt >"$work/out" 2>"$work/err") ||
        { fail "roll of 64 MiB of empty lines under ulimit -v 200000:"; cat "$work/err"; }
    yes $'\n00001a' | head -c 67108864 >short-lines.txt
    (ulimit -v 200000; "$program" roll --effects short-lines.txt >"$work/out" 2>"$work/err"; echo $? >"$work/status")
    if [[ $(cat "$work/status") -ne 2 ]] || ! grep -qx "quillovar: out of memory" "$work/err"; then
        fail "roll out of memory -> status $(cat "$work/status"):"; cat "$work/err"
    fi
}

# ---- House rules: chosen with roll, carried in the reference ----------------
section_roll_rules() {
    cp "$fixtures/Surges.txt" .
    local rules want got reference line status
    # The JSON lines keep their four keys first and add the sheet's reference
    # and its maker.
    local pattern='^\{"target":.*,"duration":.*,"special":.*,"effect":.*,"reference":"42-3s-[0-9a-f]{8}","maker":"Surge"\}$'
    line=$("$program" roll --seed 42 --count 3 --json | tail -n 1)
    [[ $line =~ $pattern ]] || fail "roll --json line: $line"
    pattern='"reference":"42-rn-2d-[0-9a-f]{8}","maker":"Dweomer: [a-z ,]+"\}$'
    line=$("$program" roll --seed 42 --count 2 --dweomer --json --no-repeats | tail -n 1)
    [[ $line =~ $pattern ]] || fail "roll --dweomer --json line: $line"

    # The reference of each sheet, through --replay, gives the sheets that
    # --seed gave, rules and all, and the JSON of a replay names them alike.
    for rules in "" "--only-my-list" "--no-repeats" "--roll-dice" "--only-my-list --no-repeats --roll-dice" \
        "--dweomer --no-repeats --roll-dice"; do
        # shellcheck disable=SC2086
        want=$("$program" roll --seed 4242 --count 300 --json $rules)
        reference=$(tail -n 1 <<<"$want" | sed 's/.*"reference":"\([^"]*\)".*/\1/')
        got=$("$program" roll --replay "$reference" --json)
        [[ "$got" == "$want" ]] || fail "roll --replay $reference is not roll --seed 4242 --count 300 $rules"
        # shellcheck disable=SC2086
        [[ "$("$program" roll --replay "$reference")" == "$("$program" roll --seed 4242 --count 300 $rules)" ]] ||
            fail "roll --replay $reference as text"
    done
    # A reference of mixed commands names each sheet by its own commands.
    got=$("$program" roll --replay 7-rd-2sd2s --json | sed 's/.*"reference":"\([^"]*\)-[0-9a-f]*".*/\1/' | tr '\n' ' ')
    [[ $got == "7-rd-s 7-rd-2s 7-rd-2sd 7-rd-2sds 7-rd-2sd2s " ]] || fail "references of 7-rd-2sd2s: $got"
    # Past 4096 characters a line's reference is null: lines that each held
    # the whole reference so far would grow with the square of the sheets.
    reference=7-$(printf 'sd%.0s' {1..2100})
    "$program" roll --replay "$reference" --json >"$work/out"
    got=$(grep -o '"reference":"[^"]*"' "$work/out" | awk '{ if (length($0) > n) n = length($0) } END { print n - 14 }')
    [[ $got -eq 4096 && $(grep -c '"reference":null,"maker":' "$work/out") -gt 100 ]] ||
        fail "a long reference: the longest in a line is $got characters"

    # Without --seed, the run's reference on standard error; the output is
    # what it always was, and the reference rolls it again.
    "$program" roll --count 3 --no-repeats >"$work/out" 2>"$work/err"
    reference=$(sed -n 's/^quillovar: reference //p' "$work/err")
    [[ $reference =~ ^[0-9]+-rn-3s-[0-9a-f]{8}$ ]] || { fail "no reference on stderr:"; cat "$work/err"; }
    [[ "$("$program" roll --replay "$reference")" == "$(cat "$work/out")" ]] || fail "the run's reference $reference"
    "$program" roll --seed 3 --count 3 >"$work/out" 2>"$work/err"
    [[ -s "$work/err" ]] && { fail "a seeded roll wrote on stderr:"; cat "$work/err"; }

    # The rules change the sheets; dice rolled rolls the list's dice.
    [[ "$("$program" roll --seed 9 --count 50 --only-my-list)" != "$("$program" roll --seed 9 --count 50)" ]] ||
        fail "--only-my-list changed nothing"
    printf '0001 The caster takes 3d6 damage, then d20.\r\n' >dice.txt
    line=$("$program" roll --seed 9 --effects dice.txt --only-my-list --roll-dice | grep '^Effect: ')
    pattern='^Effect: The caster takes [0-9]+ \(3d6\) damage, then [0-9]+ \(d20\)\.$'
    [[ $line =~ $pattern ]] || fail "dice rolled: $line"

    # Refused: status 2 and why.
    expect 2 "unknown rule 'x'" roll --replay 42-rxn-3s
    expect 2 "only my list needs an effect list with at least one template" roll --only-my-list --effects /dev/null
    expect 2 "only my list needs an effect list" roll --replay 42-rl-s --effects /dev/null
    expect 2 "it cannot go with --roll-dice" roll --replay 42-s --roll-dice
    expect 0 "" roll --help
    grep -q -- "--no-repeats" "$work/out" || fail "roll --help names no --no-repeats"
}

# Each function section_NAME is one section; CMake finds them by that name.
if [[ $(type -t "section_$section") != function ]]; then
    echo "$0: no section '$section'" >&2
    exit 2
fi
"section_$section"
exit $((failures > 0))
