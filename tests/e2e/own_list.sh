#!/bin/bash
# The window reads the list that roll and check find: the user's own list when
# it starts in a folder without one, and the file named with --effects.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

empty=$E2E_TMP/empty
mkdir "$empty"
rolls=$E2E_TMP/rolls.txt

# start_and_compare WHAT ARGS...: the window started in $empty with ARGS opens
# on the surge that roll rolls there with the same ARGS, and that surge's
# effect is from the list.
start_and_compare() {
    local what=$1 seed
    shift
    list_seed "$empty" "$rolls" "$@"
    note "$what: seed $seed"
    surge_text "$rolls" 1 "$E2E_TMP/expected"
    start_app "$empty" "$@" --seed "$seed"
    main_window
    copy_and_expect "$E2E_TMP/expected" "$what"
    click_in "$WIN" $E2E_AT_EXIT
    expect_exit "$APP_PID" 10
}

mkdir -p "$XDG_DATA_HOME/quillovar"
cp "$E2E_FIXTURES/Surges.txt" "$XDG_DATA_HOME/quillovar/Surges.txt"
start_and_compare "the user's own list"

rm -r "$XDG_DATA_HOME/quillovar"
cp "$E2E_FIXTURES/Surges.txt" "$E2E_TMP/named.txt"
start_and_compare "--effects" --effects "$E2E_TMP/named.txt"
