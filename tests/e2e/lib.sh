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
    # Runs are saved where the test looks, never in the user's state.
    export XDG_STATE_HOME=$E2E_TMP/state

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

# list_seed FOLDER ROLLS ARGS...: sets $seed to the first seed whose first
# surge (roll ARGS in FOLDER, kept in ROLLS) takes its effect from the list,
# so that Copy shows a decoded template, and whose rolls wake no dreadful
# being. roll must say nothing on stderr.
list_seed() {
    local folder=$1 rolls=$2 s effect
    shift 2
    seed=
    for s in $(seq 1 500); do
        roll "$folder" "$@" --seed "$s" >"$rolls" 2>"$E2E_TMP/roll.err" || fail "roll $* --seed $s failed"
        [ -s "$E2E_TMP/roll.err" ] && fail "roll complains: $(cat "$E2E_TMP/roll.err")"
        effect=$(sed -n '/^Effect: /{s///p;q}' "$rolls")
        if grep -qxF "$effect" "$E2E_FIXTURES/effects-utf8.txt" && ! grep -qiE 'dragon|pitfiend|tarrasque' "$rolls"; then
            seed=$s
            return 0
        fi
    done
    fail "no seed up to 500 starts with a surge from the list"
}

# quiet_seed FOLDER COUNT ROLLS: sets $seed to the first seed whose first
# COUNT surges (rolled in FOLDER, kept in ROLLS) wake no dreadful being, whose
# roar would hold the window.
quiet_seed() {
    local s
    seed=
    for s in $(seq 1 500); do
        roll "$1" --seed "$s" --count "$2" >"$3" || fail "roll --seed $s failed"
        grep -qiE 'dragon|pitfiend|tarrasque' "$3" || { seed=$s; return 0; }
    done
    fail "no quiet seed up to 500"
}

# differing_seed FOLDER ROLLS TAIL SHEETS [PATTERN]: sets $seed to the first
# seed whose reference SEED-TAIL (replayed in FOLDER, kept in ROLLS) wakes no
# dreadful being, whose roar would hold the window for seconds at each sheet,
# and makes SHEETS sheets that differ each from the next, so that every step
# shows on the clipboard; with PATTERN, only rolls that hold it. The sheets
# are left in $E2E_TMP/sheet1, sheet2 ... as Copy puts them.
differing_seed() {
    local folder=$1 rolls=$2 tail=$3 sheets=$4 pattern=${5:-} s k alike
    seed=
    for s in $(seq 1 500); do
        roll "$folder" --replay "$s-$tail" >"$rolls" 2>"$E2E_TMP/roll.err" || fail "roll --replay $s-$tail failed"
        [ -s "$E2E_TMP/roll.err" ] && fail "roll complains: $(cat "$E2E_TMP/roll.err")"
        grep -qiE 'dragon|pitfiend|tarrasque' "$rolls" && continue
        [ -n "$pattern" ] && ! grep -qE "$pattern" "$rolls" && continue
        alike=
        for k in $(seq 1 "$sheets"); do
            surge_text "$rolls" "$k" "$E2E_TMP/sheet$k"
            [ "$k" -gt 1 ] && cmp -s "$E2E_TMP/sheet$((k - 1))" "$E2E_TMP/sheet$k" && alike=1
        done
        [ -z "$alike" ] && {
            seed=$s
            return 0
        }
    done
    fail "no seed up to 500 gives $sheets quiet sheets of $tail that differ each from the next"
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

# close_error_box: waits for the program's error box, checks that the main
# window is not on show behind it, closes the box with Return and waits for
# the main window, as main_window does.
close_error_box() {
    local box
    box=$(find_window '^quillovar$')
    [ -z "$(xdotool search --onlyvisible --name "$E2E_TITLE" 2>/dev/null)" ] ||
        fail "the main window shows before the error box is closed"
    focus "$box"
    press Return
    main_window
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
    wait_for_clipboard read_clipboard "$1" "$2" clipboard
}

# wait_for_clipboard READER EXPECTED WHAT NAME: waits until READER FILE
# writes exactly the bytes of EXPECTED; fails with both texts if it never does.
wait_for_clipboard() {
    local reader=$1 expected=$2 what=$3 name=$4 got=$E2E_TMP/clipboard i
    for i in $(seq 1 150); do
        if "$reader" "$got" && cmp -s "$expected" "$got"; then
            note "$name ok: $what"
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
    fail "the $name does not hold the sheet expected after $what"
}

# copy_and_expect EXPECTED WHAT: presses the copy glyph, then as above.
copy_and_expect() {
    click_in "$WIN" $E2E_AT_COPY
    expect_clipboard "$1" "$2"
}

# surge_text TEXT K OUT: the K-th sheet of roll's TEXT output, as Copy puts it
# on the clipboard (CR LF line ends), into OUT. A sheet runs from its Target
# line to its Effect line; the Special text may hold line breaks of its own.
# A Special line with items ends in a line break, which Copy keeps as an
# empty line before the Effect line and roll drops; the Special lines with
# none are "None", "See effect" and the start text "No".
surge_text() {
    awk -v k="$2" '
        /^Target: /{n++}
        n==k && /^Effect: / && items {printf "\r\n"}
        n==k{printf "%s\r\n", $0}
        n==k && /^Special: /{items = !/^Special: (None|See effect|No)$/}
        n==k && /^Effect: /{exit}' "$1" >"$3"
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

# Takes screenshots into PNG until the orange band of the window at X,Y is
# painted, for at most TRIES tries 0.2 s apart; fails when it never is.
wait_for_band() { # PNG X Y TRIES
    local i
    for i in $(seq 1 "$4"); do
        shot "$1"
        [ "$(pixel "$1" $(($2 + 300)) $(($3 + 80)))" = FF8000 ] && return 0
        sleep 0.2
    done
    fail "the band is not on the screen"
}

# start_pulse: a private PulseAudio server whose only sink is a null sink
# named $QUILLOVAR_SINK; the program and parec reach it through PULSE_SERVER.
# Its id goes to $PULSE_PID. SDL is sent to it (SDL_AUDIODRIVER=pulseaudio).
start_pulse() {
    command -v pulseaudio >/dev/null 2>&1 && command -v parec >/dev/null 2>&1 ||
        fail "missing tools: pulseaudio parec (Debian: pulseaudio pulseaudio-utils)"
    local dir=$E2E_TMP/pulse i
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    export QUILLOVAR_SINK=quillovar_test
    export PULSE_SERVER=unix:$dir/native
    # No user's configuration, cookie or autospawn: this server only.
    export PULSE_CLIENTCONFIG=$dir/client.conf
    printf 'autospawn = no\n' >"$PULSE_CLIENTCONFIG"
    HOME=$dir/home PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/home \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=no \
        --log-target=stderr --log-level=warn \
        --load="module-null-sink sink_name=$QUILLOVAR_SINK rate=48000 channels=2" \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        >"$dir/server.log" 2>&1 &
    PULSE_PID=$!
    E2E_PIDS+=("$PULSE_PID")
    for i in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$PULSE_PID" 2>/dev/null || { cat "$dir/server.log" >&2; fail "PulseAudio did not start"; }
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || { cat "$dir/server.log" >&2; fail "PulseAudio does not answer"; }
    pactl set-default-sink "$QUILLOVAR_SINK" || fail "no sink $QUILLOVAR_SINK"
    export SDL_AUDIODRIVER=pulseaudio
    note "PulseAudio $(pactl info | sed -n 's/^Server Version: //p') on $PULSE_SERVER"
}

# probe ARGS...: the sound probe (tests/e2e/soundprobe.py) in Debian's own
# python3, which holds python3-xlib.
probe() {
    /usr/bin/python3 "$E2E_DIR/soundprobe.py" "$@"
}

# start_atspi: a private session bus and the accessibility bus on it
# (at-spi-bus-launcher, which brings up the registry on demand). Qt's bridge
# is switched on for the program (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
start_atspi() {
    local launcher=/usr/libexec/at-spi-bus-launcher i
    command -v dbus-daemon >/dev/null 2>&1 && [ -x "$launcher" ] ||
        fail "missing tools: dbus-daemon at-spi-bus-launcher (Debian: dbus at-spi2-core)"
    : >"$E2E_TMP/bus"
    # The buses find their services and GLib's schemas in the system's data
    # folders, not in the empty ones the program is given.
    local system_data=/usr/local/share:/usr/share
    XDG_DATA_DIRS=$system_data dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
    E2E_PIDS+=($!)
    for i in $(seq 1 100); do
        [ -s "$E2E_TMP/bus" ] && break
        sleep 0.1
    done
    [ -s "$E2E_TMP/bus" ] || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_TMP/bus")
    # Not the desktop's settings: the launcher asks them whether to start.
    export GSETTINGS_BACKEND=memory
    XDG_DATA_DIRS=$system_data "$launcher" --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
    E2E_PIDS+=($!)
    for i in $(seq 1 100); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=1
    note "AT-SPI bus on $DBUS_SESSION_BUS_ADDRESS"
}

# start_sway: a headless sway (software rendering, no input devices of its
# own) on a 1280 x 1024 output, for the program to run on natively. Sway
# refuses to run as root, so under root it runs as the user nobody. Sets
# WAYLAND_DISPLAY (the socket's full path) and SWAYSOCK; $SWAY_PID is its id.
# The helpers below drive it: wl_key (wtype), wl_click (a virtual pointer)
# and wl_expect_clipboard (wl-paste); grim takes screenshots.
start_sway() {
    local tool missing= dir=$E2E_TMP/sway i socket
    for tool in sway swaymsg wtype grim wl-paste python3; do
        command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
    done
    [ -z "$missing" ] || fail "missing tools:$missing (Debian: sway wtype grim wl-clipboard)"
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 755 "$dir"
    chmod 700 "$dir/runtime"
    printf 'output HEADLESS-1 resolution %dx%d position 0 0\n' "$E2E_SCREEN_W" "$E2E_SCREEN_H" >"$dir/config"
    chmod 644 "$dir/config"
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        id nobody >/dev/null 2>&1 || fail "no user nobody to run sway as"
        chown nobody "$dir/runtime" "$dir/home"
        chmod 711 "$E2E_TMP" # sway may pass through to its own folders
        as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
        WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as[@]}" sway -c "$dir/config" >"$dir/sway.log" 2>&1 &
    SWAY_PID=$!
    E2E_PIDS+=("$SWAY_PID")
    for i in $(seq 1 200); do
        socket=$(ls "$dir/runtime"/wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -n 1)
        SWAYSOCK=$(ls "$dir/runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
        [ -n "$socket" ] && [ -n "$SWAYSOCK" ] && break
        kill -0 "$SWAY_PID" 2>/dev/null || { cat "$dir/sway.log" >&2; fail "sway did not start"; }
        sleep 0.1
    done
    [ -n "$socket" ] && [ -n "$SWAYSOCK" ] || { cat "$dir/sway.log" >&2; fail "sway opened no socket"; }
    export WAYLAND_DISPLAY=$socket SWAYSOCK
    for i in $(seq 1 100); do
        swaymsg -t get_outputs >/dev/null 2>&1 && break
        sleep 0.1
    done
    swaymsg -t get_outputs >/dev/null 2>&1 || fail "sway does not answer on $SWAYSOCK"
    note "sway $(swaymsg -t get_version | sed -n 's/.*"human_readable": "\([^"]*\)".*/\1/p') on $WAYLAND_DISPLAY"
}

# sway_window APP_ID [SECONDS]: waits for the window of APP_ID (or, for an X
# window, of that class) and prints "X Y WIDTH HEIGHT BORDER
# DECORATION_HEIGHT TYPE SHELL" as sway has it.
sway_window() {
    local i found
    for i in $(seq 1 $((${2:-30} * 5))); do
        found=$(swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(n):
    yield n
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from walk(c)
for n in walk(json.load(sys.stdin)):
    cls = (n.get("window_properties") or {}).get("class")
    if sys.argv[1] in (n.get("app_id"), cls) and n.get("visible"):
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"], n["border"], n["deco_rect"]["height"], n["type"],
              n.get("shell"))
        break' "$1")
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.2
    done
    fail "no window of $1 appeared on sway"
}

# sway_window_settled APP_ID: sway_window once the window's decoration is
# agreed. Sway maps the window first and hears the client's wish for its own
# decorations a moment later, so a busy machine can catch it in between;
# waits up to 10 seconds for "csd", then prints what sway has.
sway_window_settled() {
    local i found
    for i in $(seq 1 50); do
        found=$(sway_window "$1")
        [ "$(echo "$found" | cut -d' ' -f5)" = csd ] && break
        sleep 0.2
    done
    echo "$found"
}

# sway_xwayland: the X display of sway's XWayland, into $XWAYLAND_DISPLAY.
# Sway starts it as its own user; under root, root is let in as well.
sway_xwayland() {
    local file=$E2E_TMP/sway/home/display i
    command -v Xwayland >/dev/null 2>&1 || fail "missing tool: Xwayland (Debian: xwayland)"
    rm -f "$file"
    swaymsg -q exec 'printf %s "$DISPLAY" >"$HOME/display.new" && mv "$HOME/display.new" "$HOME/display"' ||
        fail "sway cannot run a command"
    for i in $(seq 1 100); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    XWAYLAND_DISPLAY=$(cat "$file" 2>/dev/null)
    [ -n "$XWAYLAND_DISPLAY" ] || fail "sway has no XWayland display"
    if [ "$(id -u)" -eq 0 ]; then
        DISPLAY=$XWAYLAND_DISPLAY setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
            /usr/bin/python3 -c 'from Xlib import X, display
d = display.Display()
d.change_hosts(X.HostInsert, X.FamilyServerInterpreted, b"localuser\0root")
d.sync()' || fail "cannot let root into XWayland"
    fi
    note "XWayland on $XWAYLAND_DISPLAY"
}

# wl_key ARGS...: wtype with ARGS, after a pause that lets the program take
# up wtype's new virtual keyboard (keys typed before that are lost).
wl_key() {
    wtype -s 300 "$@" || fail "wtype $* failed"
}

# wl_click X Y: clicks button 1 at X,Y of the output through a virtual
# pointer (tests/e2e/wl_pointer.py); sway's seat has no mouse of its own.
wl_click() {
    /usr/bin/python3 "$E2E_DIR/wl_pointer.py" "$E2E_SCREEN_W" "$E2E_SCREEN_H" "$1" "$2" || fail "cannot click at $1,$2"
}

# wl_expect_clipboard EXPECTED WHAT: as expect_clipboard, on the Wayland
# clipboard.
read_wl_clipboard() {
    timeout 5 wl-paste -n -t 'text/plain;charset=utf-8' >"$1" 2>/dev/null
}
wl_expect_clipboard() {
    wait_for_clipboard read_wl_clipboard "$1" "$2" "Wayland clipboard"
}
