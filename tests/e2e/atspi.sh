#!/bin/bash
# The window through a screen reader's eyes: the real AT-SPI bus (a private
# session bus, at-spi-bus-launcher and its registry), read with pyatspi's
# GObject bindings (tests/e2e/atspi_reader.py). The four buttons are named,
# the four value lines read as text labelled by their captions, and a roll
# announces the lines it changes.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_atspi

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt

# A seed whose first two surges wake no dreadful being (the roar would hold
# the window) and differ in every line but the ones that may repeat.
quiet_seed "$work" 2 "$rolls"
surge_text "$rolls" 1 "$E2E_TMP/sheet1"
surge_text "$rolls" 2 "$E2E_TMP/sheet2"
note "seed $seed"

start_app "$work" --seed "$seed"
main_window

coproc READER { /usr/bin/python3 "$E2E_DIR/atspi_reader.py" "$E2E_TMP/sheet1" "$E2E_TMP/sheet2" 2>&1; }
reader_pid=$READER_PID
# A copy of the reader's output: bash forgets the coproc's own descriptors
# as soon as the reader ends, which may be before its last lines are read.
exec {reader_out}<&"${READER[0]}"
ready=
while read -r line <&"$reader_out"; do
    echo "   $line"
    if [ "$line" = ready ]; then
        ready=1
        break
    fi
done
[ -n "$ready" ] || { wait "$reader_pid"; fail "the reader stopped before it listened"; }
press s
while read -r line <&"$reader_out"; do
    echo "   $line"
done
wait "$reader_pid" || fail "the screen reader's view is not right"

# The keyboard still works as before: s rolled the second sheet.
copy_and_expect "$E2E_TMP/sheet2" "s"
press e
expect_exit "$APP_PID" 10
