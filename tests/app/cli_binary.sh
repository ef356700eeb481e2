#!/bin/bash
# The command line against the built program, with no display at all.
set -u
program=$1
fixtures=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# No effect list anywhere but where a case puts one.
unset XDG_DATA_HOME
export HOME=$work/home XDG_DATA_DIRS=$work/no-lists
failures=0

# expect STATUS STDERR-PATTERN ARGS...: exit status and a piece of stderr.
expect() {
    local status=$1 pattern=$2
    shift 2
    "$program" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [[ $got -ne $status ]] || { [[ -n $pattern ]] && ! grep -q -- "$pattern" "$work/err"; }; then
        echo "FAIL: quillovar $* -> status $got (want $status), stderr:"; cat "$work/err"
        failures=$((failures + 1))
    fi
}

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

# A seeded roll prints the same surges every time, and the list is used.
cp "$fixtures/Surges.txt" .
first=$("$program" roll --seed 77 --count 30)
second=$("$program" roll --seed 77 --count 30)
if [[ "$first" != "$second" ]] || ! grep -q "The sky turns plaid.\|hiccups\|trade places" <<<"$first"; then
    echo "FAIL: seeded rolls differ or ignore Surges.txt"; failures=$((failures + 1))
fi
if [[ "$("$program" --version)" != "quillovar ${QUILLOVAR_VERSION:?the version comes from CTest}" ]]; then
    echo "FAIL: --version"; failures=$((failures + 1))
fi
lines=$("$program" roll --seed 1 --count 1000 --json | wc -l)
if [[ $lines -ne 1000 ]]; then
    echo "FAIL: --count 1000 --json printed $lines lines"; failures=$((failures + 1))
fi
exit $((failures > 0))
