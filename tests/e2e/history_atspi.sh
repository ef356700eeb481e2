#!/bin/bash
# The history window through a screen reader's eyes, on the real AT-SPI bus:
# opened with Ctrl+H over a replayed run, it reads as a frame titled
# "Quillovar History" with the run's seed at its top and every sheet, newest
# first, each with its number, what made it, its four lines in full and its
# reference; Enter on the second row shows that sheet in the main window.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"
start_atspi

work=$E2E_TMP/work
mkdir "$work"
cp "$E2E_FIXTURES/Surges.txt" "$work/"
rolls=$E2E_TMP/rolls.txt

commands=sds
seed=
for s in $(seq 1 500); do
    roll "$work" --replay "$s-$commands" >"$rolls" || fail "roll --replay $s-$commands failed"
    grep -qiE 'dragon|pitfiend|tarrasque' "$rolls" || {
        seed=$s
        break
    }
done
[ -n "$seed" ] || fail "no quiet seed up to 500"
for k in 1 2 3; do
    surge_text "$rolls" "$k" "$E2E_TMP/sheet$k"
done
note "seed $seed"

start_app "$work" --replay "$seed-$commands"
main_window
press ctrl+h
find_window '^Quillovar History$' >/dev/null

/usr/bin/python3 - "$E2E_DIR" "$seed" "$E2E_TMP/sheet1" "$E2E_TMP/sheet2" "$E2E_TMP/sheet3" <<'EOF' ||
import sys
import time

sys.path.insert(0, sys.argv[1])
from atspi_reader import Atspi, fail, find_app, read_sheet, walk  # noqa: E402

seed = sys.argv[2]
sheets = [read_sheet(path) for path in sys.argv[3:]]
app = find_app("quillovar", 30)


def history_frame():
    end = time.monotonic() + 30
    while time.monotonic() < end:
        for i in range(app.get_child_count()):
            frame = app.get_child_at_index(i)
            if frame is not None and frame.get_name() == "Quillovar History":
                return frame
        time.sleep(0.2)
    fail("no frame 'Quillovar History' on the bus")


frame = history_frame()
if frame.get_role() != Atspi.Role.FRAME:
    fail("the history window reads as %s, not a frame" % frame.get_role_name())
nodes = list(walk(frame))

labels = [n for n in nodes if n.get_role() == Atspi.Role.LABEL]
if not labels:
    fail("no label in the history window")
top = labels[0]
text = top.get_name()
if "Text" in top.get_interfaces():
    text = Atspi.Text.get_text(top, 0, Atspi.Text.get_character_count(top)) or text
if not text.startswith("Seed %s " % seed):
    fail("the history's first label reads %r, not the seed %s" % (text, seed))
print("seed at the top: %s" % text, flush=True)

lists = [n for n in nodes if n.get_role() in (Atspi.Role.LIST, Atspi.Role.LIST_BOX)]
if not lists or lists[0].get_name() != "Sheets, newest first":
    fail("no list 'Sheets, newest first' (lists: %s)" % [n.get_name() for n in lists])
rows = [lists[0].get_child_at_index(i) for i in range(lists[0].get_child_count())]
rows = [r for r in rows if r is not None and r.get_role() == Atspi.Role.LIST_ITEM]
if len(rows) != len(sheets):
    fail("the list reads %d sheets, not %d" % (len(rows), len(sheets)))
for row, number in zip(rows, range(len(sheets), 0, -1)):
    got = row.get_name()
    sheet = sheets[number - 1]
    want = ["Sheet %d: " % number] + ["%s: %s" % (n, sheet[n].rstrip("\n")) for n in sheet]
    want.append("%s-%s" % (seed, "sds"[:number].replace("ss", "2s")))
    for piece in want:
        if piece not in got:
            fail("row of sheet %d lacks %r: %r" % (number, piece, got))
print("sheets read newest first: %d" % len(rows), flush=True)
EOF
    fail "the history window is not read as it should be"

# Enter on the second row shows sheet 2 in the main window.
press Down Return
copy_and_expect "$E2E_TMP/sheet2" "Enter on the second row of the history"
focus "$WIN"
press e
expect_exit "$APP_PID" 10
