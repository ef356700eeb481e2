#!/bin/bash
# Keys, clicks and Copy on the real window: every way of rolling a surge rolls
# exactly the surge that 'roll' rolls next for the same seed, and Copy (the
# paper clip or Ctrl+C) puts the sheet on the clipboard as CR LF lines decoded
# from Windows-1252.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt

# A seed whose start-up surge takes its effect from the list, so that Copy
# shows the decoded template, and whose first surges wake no dreadful being
# (the roar would hold the window for seconds at each).
list_seed "$work" "$rolls" --count 5
note "seed $seed"
for k in 1 2 3 4 5; do
    surge_text "$rolls" "$k" "$E2E_TMP/expected$k"
done
for k in 2 3 4 5; do
    cmp -s "$E2E_TMP/expected$((k - 1))" "$E2E_TMP/expected$k" && fail "surges $((k - 1)) and $k of seed $seed are alike"
done

start_app "$work" --seed "$seed"
main_window

# The start-up surge, byte for byte.
copy_and_expect "$E2E_TMP/expected1" "start-up"
copied=$E2E_TMP/copied
cp "$E2E_TMP/clipboard" "$copied"
# The same sheet checked against the fixture itself rather than against roll:
# the template in UTF-8, the Target line a template without %target% sets, and
# CR LF after every line, the last one too.
grep -qxF "$(sheet_line "$copied" Effect)" "$E2E_FIXTURES/effects-utf8.txt" ||
    fail "the Effect line is not a template of the list, decoded: $(sheet_line "$copied" Effect)"
[ "$(sheet_line "$copied" Target)" = "See effect." ] || fail "Target line: $(sheet_line "$copied" Target)"
[ "$(grep -c $'^\(Target\|Duration\|Special\|Effect\): .*\r$' "$copied")" -eq 4 ] || fail "not four labelled lines"
grep -q -v $'\r$' "$copied" && fail "a line of the copied text does not end in CR LF"
[ "$(tail -c 2 "$copied" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the copied text does not end in CR LF"

# Ctrl+C, the desktop's copy key, copies the same sheet, and rolls nothing
# (the next checks see the second surge after s).
printf 'something else' | xclip -selection clipboard -i
read_clipboard "$E2E_TMP/other" && [ "$(cat "$E2E_TMP/other")" = "something else" ] ||
    fail "could not put other text on the clipboard"
press ctrl+c
expect_clipboard "$E2E_TMP/expected1" "Ctrl+C"

# Keys that are no access key, and Ctrl+S, roll nothing; then s, Alt+S, S and
# a click on Surge each roll the next surge.
press x ctrl+s s
copy_and_expect "$E2E_TMP/expected2" "x, Ctrl+S, s"
press alt+s
copy_and_expect "$E2E_TMP/expected3" "Alt+S"
press shift+s
copy_and_expect "$E2E_TMP/expected4" "Shift+S"
click_in "$WIN" $E2E_AT_SURGE
copy_and_expect "$E2E_TMP/expected5" "a click on Surge"

press e
expect_exit "$APP_PID" 30
