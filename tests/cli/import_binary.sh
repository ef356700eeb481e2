#!/bin/bash
# quillovar import against the built program: each form of table, its odds,
# what it refuses, and that it never overwrites a file.  Every list it
# writes goes through the real check.
set -u
program=$1
tables=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run ARGS...: status in $status, stdout in out, stderr in err.
run() {
    "$program" "$@" >out 2>err
    status=$?
}

# How many lines of the list hold exactly TEXT (Windows-1252 bytes).
copies() {
    cut -c6- out | tr -d '\r' | LC_ALL=C grep -cxF -- "$1"
}

# ---- Each form: status, the summary, and the odds ------------------------
# fixture|status|summary|text=copies#text=copies
while IFS='|' read -r fixture want summary odds; do
    [[ -z $fixture ]] && continue
    run import "$tables/$fixture"
    if [[ $status -ne $want ]] || ! grep -qF -- "$tables/$fixture: $summary" err; then
        fail "import $fixture -> status $status (want $want), stderr:"; cat err
        continue
    fi
    IFS='#' read -r -a pairs <<<"$odds"
    for pair in "${pairs[@]}"; do
        text=$(printf '%b' "${pair%=*}")
        got=$(copies "$text")
        [[ $got -eq ${pair##*=} ]] || fail "import $fixture: '${pair%=*}' written $got times, not ${pair##*=}"
    done
    cp out list.txt
    "$program" check list.txt >check.out 2>&1
    check=$?
    if [[ $check -ne 0 ]] || [[ $(wc -l <check.out) -ne 1 ]]; then
        fail "check of the list imported from $fixture -> status $check:"; cat check.out
    fi
    if LC_ALL=C grep -q $'[^\r]$' out || [[ $(tail -c 2 out | od -An -tx1) != " 0d 0a" ]]; then
        fail "import $fixture: the list does not end its lines in CR LF"
    fi
done <<'EOF_CASES'
d100.txt|0|a d100 table in UTF-8: 5 rows read, 100 templates written|You turn blue && stay so for a day.=4#Butterflies pour out of your ears; they\x92re harmless.=4#Nothing happens, but everyone hears a distant \x93boing\x94.=84#You cast fireball centred on yourself.=4
d20-1252.txt|0|a d20 table in Windows-1252: 4 rows read, 20 templates written|Caf\xe9 tables appear.=2#It rains \x93tea\x94.=8#A door opens\x85=1#Frogs \x96 everywhere.=9
table.md|0|a markdown table with a d20 column in UTF-8: 3 rows read, 20 templates written|Your shadow leaves you.=5#%target% sprouts feathers and molts at dawn.=5#Rock|roll plays from nowhere.=10
table.csv|0|a CSV table with a d100 column in Windows-1252: 3 rows read, 100 templates written|Rain, then "snow"=50#Fog=49#A bell rings three times=1
plain.txt|0|a plain list in Windows-1252: 3 rows read, 3 templates written|You cast fireball.=1#%target% sprouts feathers.=1#A cat appears.=1
gaps.txt|1|a d21 table in UTF-8: 4 rows read, 21 templates written|A=5#B=5#C=10#? is not in the code page=1
EOF_CASES

# What was not read, and the die's numbers on no row or on several.
run import "$tables/gaps.txt"
for line in "gaps.txt:5: not read: not a row of the table" \
    'gaps.txt:6: 1 character that Windows-1252 lacks is written as "?"' \
    "gaps.txt: numbers 4-5 are on 2 rows (lines 1 and 2)" \
    "gaps.txt: numbers 9-10 have no effect, so a roll of them is rolled again"; do
    grep -qF -- "$line" err || { fail "import gaps.txt does not report '$line':"; cat err; }
done

# ---- Standard input, and -o ----------------------------------------------
run import "$tables/d100.txt"
cp out expected.txt
"$program" import - <"$tables/d100.txt" >out 2>err
status=$?
if [[ $status -ne 0 ]] || ! cmp -s out expected.txt || ! grep -q "^standard input: a d100 table" err; then
    fail "import - -> status $status, or not the list of the file:"; cat err
fi

(umask 022; "$program" import -o new.txt "$tables/d100.txt" >out 2>err; echo $? >status)
if [[ $(cat status) -ne 0 ]] || [[ -s out ]] || ! cmp -s new.txt expected.txt || [[ $(stat -c %a new.txt) != 644 ]]; then
    fail "import -o new.txt -> status $(cat status), mode $(stat -c %a new.txt 2>&1):"; cat err
fi

# A file that is there is never overwritten: not a list, not a device, not
# the target of a dangling link.
printf 'my own list\r\n' >mine.txt
ln -s nowhere.txt dangling.txt
for target in mine.txt new.txt dangling.txt; do
    before=$(stat -L -c '%s %Y' "$target" 2>/dev/null; { md5sum <"$target"; } 2>/dev/null)
    run import "$tables/d100.txt" -o "$target"
    if [[ $status -ne 2 ]] || ! grep -qF "$target exists already; import never overwrites a file" err ||
        [[ $(stat -L -c '%s %Y' "$target" 2>/dev/null; { md5sum <"$target"; } 2>/dev/null) != "$before" ]] || [[ -s out ]]; then
        fail "import -o $target over a file -> status $status:"; cat err
    fi
done
[[ -e nowhere.txt ]] && fail "import -o through a dangling link made its target"
run import "$tables/d100.txt" -o /dev/full
if [[ $status -ne 2 ]] || ! grep -qF "/dev/full exists already" err; then
    fail "import -o /dev/full -> status $status:"; cat err
fi

run import "$tables/d100.txt" -o missing/folder/list.txt
if [[ $status -ne 2 ]] || ! grep -q "missing/folder/list.txt: cannot write the list: No such file or directory" err; then
    fail "import -o into a missing folder -> status $status:"; cat err
fi
if compgen -G ".quillovar-import-*" >/dev/null; then
    fail "import left a temporary file behind"
fi

# -o - is standard output, as FILE - is standard input: no file named "-".
run import -o - "$tables/d100.txt"
if [[ $status -ne 0 ]] || ! cmp -s out expected.txt || [[ -e ./- ]]; then
    fail "import -o - -> status $status, or not the list on standard output:"; cat err
fi
"$program" import -o - - <"$tables/d100.txt" >out 2>err
if [[ $? -ne 0 ]] || ! cmp -s out expected.txt || [[ -e ./- ]]; then
    fail "import -o - - did not copy standard input's list to standard output:"; cat err
fi

# A signal while the list is written leaves nothing beside it: the
# temporary file goes, the list is there whole or not at all, a file that
# was there is as it was, and the exit status is the signal's.  A table of
# one row over the whole die makes a list of 26 MB, long enough to write
# that the signal comes while it is.
printf '1-99999 %s\n' "$(printf 'x%.0s' {1..250})" >whole-die.txt
"$program" import whole-die.txt >whole-die.list 2>/dev/null
mkdir signals
printf 'an earlier list\r\n' >signals/earlier.txt
for signal in INT TERM HUP; do
    number=$(kill -l "$signal")
    caught=0
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        rm -f signals/new.txt
        # A job in the background ignores SIGINT unless told otherwise.
        env --default-signal=INT "$program" import -o signals/new.txt whole-die.txt 2>/dev/null &
        pid=$!
        until compgen -G "signals/.quillovar-import-*" >/dev/null || ! kill -0 "$pid" 2>/dev/null; do :; done
        kill -s "$signal" "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null # without the shell's word on the signal
        status=$?
        if compgen -G "signals/.quillovar-import-*" >/dev/null; then
            fail "SIG$signal while import wrote its list left $(ls -A signals | tr '\n' ' ')"
            rm -f signals/.quillovar-import-*
        fi
        if [[ -e signals/new.txt ]] && ! cmp -s signals/new.txt whole-die.list; then
            fail "SIG$signal while import wrote its list left a list that is not whole"
        fi
        [[ $status -eq $((128 + number)) ]] && { caught=1; break; }
    done
    [[ $caught -eq 1 ]] || fail "SIG$signal never came while import wrote its list (status $status)"
    [[ $(cat signals/earlier.txt) == $'an earlier list\r' ]] || fail "SIG$signal while import wrote changed another file"
done

# A FIFO is read once its writer comes, as cat reads it; a signal still
# ends the wait.
mkfifo table.fifo
"$program" import table.fifo >out 2>err &
pid=$!
sleep 0.3
if ! kill -0 "$pid" 2>/dev/null; then
    fail "import of a FIFO did not wait for its writer:"; cat err
else
    cat "$tables/d100.txt" >table.fifo
    wait "$pid"
    status=$?
    if [[ $status -ne 0 ]] || ! cmp -s out expected.txt || ! grep -q "^table.fifo: a d100 table" err; then
        fail "import of a FIFO written later -> status $status:"; cat err
    fi
fi
"$program" import table.fifo >out 2>err &
pid=$!
sleep 0.3
kill -TERM "$pid"
wait "$pid"
status=$?
[[ $status -eq 143 ]] || fail "SIGTERM while import waited for a FIFO's writer -> status $status"

# A list that cannot be written out whole.
"$program" import "$tables/d100.txt" >/dev/full 2>err
status=$?
if [[ $status -ne 2 ]] || ! grep -qx "quillovar: write error: No space left on device" err; then
    fail "import >/dev/full -> status $status:"; cat err
fi

# ---- Refusals ------------------------------------------------------------
: >empty.txt
run import empty.txt -o from-empty.txt
if [[ $status -ne 1 ]] || ! grep -qx "empty.txt: no rows found; nothing written" err || [[ -e from-empty.txt ]]; then
    fail "import of an empty file -> status $status:"; cat err
fi
while IFS='|' read -r want pattern args; do
    # shellcheck disable=SC2086
    run import $args
    if [[ $status -ne $want ]] || ! grep -qF -- "$pattern" err; then
        fail "import $args -> status $status (want $want), stderr:"; cat err
    fi
done <<'EOF_CASES'
2|File not found|none.txt
2|import needs the file of a table|
2|import takes one file|empty.txt empty.txt
2|Unknown option 'x'|-x empty.txt
2|Missing value after '-o'|empty.txt -o
EOF_CASES
# ---- check on what import mends -------------------------------------------
# A table checked as a list: check says first that import makes a list of
# it, then its findings, exit 1; the list import makes of it passes.
printf 'd100 Effect\n01-50 A goat appears.\n51-00 It rains.\n' >'raw table.txt'
run check 'raw table.txt'
if [[ $status -ne 1 ]] || [[ $(head -n 1 out) != "raw table.txt: this looks like a d100 table: \`quillovar import 'raw table.txt' -o Surges.txt\` makes an effect list of it" ]]; then
    fail "check of a table -> status $status:"; cat out
fi
run check "$tables/../Surges.txt"
grep -q "looks like" out && fail "check of an effect list takes it for a table:" && cat out
# A line added in UTF-8 to a list in Windows-1252 shows its bytes: check
# names the character and how it shows, in UTF-8 for the terminal.
printf '0001 Caf\xe9 noir\r\n0002 The caster\xe2\x80\x99s boots walk off\r\n' >mixed.txt
run check mixed.txt
if [[ $status -ne 1 ]] || ! grep -qxF "mixed.txt:2: the line is saved as UTF-8 in a list read as Windows-1252: it will show $(printf '\xe2\x80\x99') as $(printf '\xc3\xa2\xe2\x82\xac\xe2\x84\xa2'); save the list in one encoding" out; then
    fail "check of a line in UTF-8 among Windows-1252 -> status $status:"; cat out
fi

run import --help
if [[ $status -ne 0 ]] || ! grep -q "Exit status: 0 every line was read" out || ! grep -q -- "-o, --output <FILE>" out; then
    fail "import --help -> status $status"
fi
exit $((failures > 0))
