# Shared by the end-to-end tests: a private X server, the program under test,
# and the pointer, keyboard and clipboard helpers that drive it.
#
# A test sources this file, calls e2e_init with the program's path, and then
# uses the helpers below. Everything started here is stopped by the EXIT trap.

set -u

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_FIXTURES=$E2E_DIR/fixtures

# The window's title, as a pattern for xdotool search.
E2E_TITLE='^Quillovar v1\.0 - wild surge roller$'

# Where the window must be on the 1280 x 1024 screen: centred.
E2E_SCREEN_W=1280
E2E_SCREEN_H=1024
E2E_WIN_W=690
E2E_WIN_H=335

# Window coordinates of the controls the tests press (the middle of each).
E2E_AT_SURGE="64 311"
E2E_AT_DWEOMER="184 311"
E2E_AT_EXIT="624 311"
E2E_AT_COPY="668 80"

E2E_PIDS=()
E2E_XVFB_PID=
E2E_TMP=

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "-- $*"
}

# still_running PID: true while a job of this shell with that id runs (the id
# of a program that ended and was reaped may be reused).
still_running() {
    [[ " $(jobs -pr | tr "\n" " ") " == *" $1 "* ]]
}

e2e_cleanup() {
    local pid running i
    running=" $(jobs -pr | tr "\n" " ") "
    for pid in "${E2E_PIDS[@]}"; do
        [[ $running == *" $pid "* ]] && kill "$pid" 2>/dev/null
    done
    # A program that outlives SIGTERM for long (the fault signals.sh looks for)
    # is killed, so that a failing test still ends.
    for pid in "${E2E_PIDS[@]}"; do
        for i in $(seq 1 100); do
            still_running "$pid" || break
            sleep 0.1
        done
        still_running "$pid" && kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [ -n "$E2E_XVFB_PID" ] && [[ $running == *" $E2E_XVFB_PID "* ]]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    # E2E_KEEP=1 in the environment keeps the scratch folder for a look.
    if [ -n "$E2E_TMP" ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_TMP"
    fi
}

# e2e_init PROGRAM: checks the tools, makes a scratch folder ($E2E_TMP) and
# starts Xvfb on a free display.
e2e_init() {
    QUILLOVAR=${1:?usage: $0 PATH-TO-QUILLOVAR}
    [ -x "$QUILLOVAR" ] || fail "no program at $QUILLOVAR"
    QUILLOVAR=$(cd "$(dirname "$QUILLOVAR")" && pwd)/$(basename "$QUILLOVAR")

    local tool missing=
    for tool in Xvfb xdotool xclip xprop xwininfo import convert cmp od awk timeout; do
        command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
    done
    [ -z "$missing" ] || fail "missing tools:$missing (Debian: xvfb xdotool xclip x11-utils imagemagick)"

    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillovar-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM

    # The program sees a plain X session: no Wayland, no input method, no
    # desktop theme, and never a real sound device.
    unset WAYLAND_DISPLAY QT_IM_MODULE XMODIFIERS QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE SESSION_MANAGER
    export QT_QPA_PLATFORM=xcb
    export SDL_AUDIODRIVER=dummy
    export LC_ALL=C.UTF-8
    export XDG_RUNTIME_DIR=$E2E_TMP/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # No effect list of the machine's or the user's: only those a test lays out.
    export XDG_DATA_HOME=$E2E_TMP/data-home XDG_DATA_DIRS=$E2E_TMP/data-dirs

    # Xvfb picks a free display itself and writes its number once it listens.
    : >"$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 ${E2E_SCREEN_W}x${E2E_SCREEN_H}x24 -nolisten tcp -noreset \
        3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local i
    for i in $(seq 1 300); do
        if grep -q '^[0-9][0-9]*$' "$E2E_TMP/display" 2>/dev/null; then
            break
        fi
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || { cat "$E2E_TMP/xvfb.log" >&2; fail "Xvfb did not start"; }
        sleep 0.1
    done
    grep -q '^[0-9][0-9]*$' "$E2E_TMP/display" || fail "Xvfb did not report its display"
    export DISPLAY=:$(cat "$E2E_TMP/display")
    timeout 20 xdotool getmouselocation >/dev/null 2>&1 || fail "cannot reach the X server on $DISPLAY"
    # The pointer starts in a corner, away from the window.
    xdotool mousemove 0 0
    note "X server on $DISPLAY"
}

# forget PID: a program that has ended and been waited for is no longer
# stopped at the end (its id may belong to another process by then).
forget() {
    local pid kept=()
    for pid in "${E2E_PIDS[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    E2E_PIDS=("${kept[@]}")
}

# start_app FOLDER ARGS...: starts the program in FOLDER; its id goes to
# $APP_PID, its output to $E2E_TMP/app.out and app.err. It starts with SIGINT
# and SIGTERM at their default action, as from a terminal (a script's
# background job would otherwise have SIGINT ignored).
start_app() {
    local folder=$1
    shift
    (cd "$folder" && exec env --default-signal=INT,TERM "$QUILLOVAR" "$@") >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
}

# roll FOLDER ARGS...: the program's roll command, run in FOLDER.
roll() {
    local folder=$1
    shift
    (cd "$folder" && "$QUILLOVAR" roll "$@")
}

# find_window PATTERN [SECONDS]: the id of the first visible window whose title
# matches PATTERN, waiting for it to appear.
find_window() {
    local id
    id=$(timeout "${2:-30}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] || fail "no window titled '$1' appeared"
    echo "$id"
}

# main_window: waits for the program's window, gives it the keyboard and
# sets $WIN.
main_window() {
    WIN=$(find_window "$E2E_TITLE")
    focus "$WIN"
}

# focus WINDOW: there is no window manager, so the test hands the focus over.
focus() {
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

# press KEYS...: real key presses (XTEST) to the window with the focus.
press() {
    xdotool key --delay 30 "$@"
}

# click_in WINDOW X Y: moves the pointer to X,Y of WINDOW and clicks button 1.
click_in() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.1
    xdotool click 1
}

# read_clipboard FILE: the clipboard's text, as UTF-8, into FILE.
read_clipboard() {
    timeout 5 xclip -o -selection clipboard -t UTF8_STRING >"$1" 2>/dev/null
}

# expect_clipboard EXPECTED WHAT: waits until the clipboard holds exactly the
# bytes of the file EXPECTED; fails with both texts if it never does.
expect_clipboard() {
    local expected=$1 what=$2 got=$E2E_TMP/clipboard i
    for i in $(seq 1 150); do
        if read_clipboard "$got" && cmp -s "$expected" "$got"; then
            note "clipboard ok: $what"
            return 0
        fi
        sleep 0.2
    done
    {
        echo "expected ($what):"
        od -c "$expected" | head -n 40
        echo "got:"
        od -c "$got" | head -n 40
    } >&2
    fail "the clipboard does not hold the sheet expected after $what"
}

# copy_and_expect EXPECTED WHAT: presses the copy glyph, then as above.
copy_and_expect() {
    click_in "$WIN" $E2E_AT_COPY
    expect_clipboard "$1" "$2"
}

# surge_text TEXT K OUT: the K-th sheet of roll's TEXT output, as Copy puts it
# on the clipboard (CR LF line ends), into OUT. A sheet runs from its Target
# line to its Effect line; the Special text may hold line breaks of its own.
surge_text() {
    awk -v k="$2" '/^Target: /{n++} n==k{printf "%s\r\n", $0} n==k && /^Effect: /{exit}' "$1" >"$3"
    [ -s "$3" ] || fail "roll printed no sheet $2"
}

# sheet_line FILE LABEL: the value of one labelled line of a copied sheet.
sheet_line() {
    sed -n "s/^$2: \(.*\)\r\$/\1/p" "$1"
}

# expect_exit PID SECONDS [STATUS]: waits for the program to end; fails unless
# it ends in time with STATUS (0 if not given; 128 + N for death by signal N).
expect_exit() {
    local pid=$1 want=${3:-0} i status
    for i in $(seq 1 $(($2 * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program is still running $2 s after it was told to exit"
    wait "$pid"
    status=$?
    forget "$pid"
    [ "$status" -eq "$want" ] || { cat "$E2E_TMP/app.err" >&2; fail "the program ended with status $status, not $want"; }
    note "ended with status $status"
}

# all_silent FILE: no file, an empty one, or nothing but silence in it (bytes
# 00 and 80, the silence of signed and unsigned samples).
all_silent() {
    [ ! -s "$1" ] && return 0
    od -An -v -tx1 "$1" | tr -s ' \n' '\n\n' | grep -v '^$' | sort -u | grep -qvxE '00|80' && return 1
    return 0
}

# shot FILE: the whole screen as a PNG.
shot() {
    import -window root "$1" || fail "cannot take a screenshot"
}

# pixel FILE X Y: the colour at X,Y of FILE as RRGGBB.
pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}
