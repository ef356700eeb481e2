#!/bin/bash
# The built program finds the list of its own install prefix wherever that
# prefix is, and `quillovar edit` makes the user's own list, which from then
# on wins and is never overwritten. No display unless a case sets one.
# Usage: lists_binary.sh PROGRAM
set -u
program=$(realpath "$1")
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
export XDG_DATA_DIRS=$work/no-shared-lists

# Two installs of the same program under different prefixes, each with a list
# of its own; the program is started from a folder with no list.
for name in first second; do
    mkdir -p "$work/$name/bin" "$work/$name/share/quillovar"
    cp "$program" "$work/$name/bin/quillovar"
    printf '0001 The %s prefix speaks.\r\n' "$name" >"$work/$name/share/quillovar/Surges.txt"
done
mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 1
export HOME=$work/home
mkdir -m 755 "$HOME"

for name in first second; do
    out=$("$work/$name/bin/quillovar" check)
    [ "$(head -n 1 <<<"$out")" = "Checking $work/$name/share/quillovar/Surges.txt (the list shipped with the program)" ] ||
        fail "check in the $name prefix: $out"
    "$work/$name/bin/quillovar" roll --count 60 | grep -qx "Effect: The $name prefix speaks." ||
        fail "roll in the $name prefix does not use its list"
done

# A home or data folder whose path is longer than the system allows holds no
# list: the search goes on to the shipped one.
long=$work/$(printf 'n%.0s' {1..300})
for variables in "HOME=$long" "XDG_DATA_HOME=$long" "XDG_DATA_HOME=$work$(printf '/folder%.0s' {1..700})"; do
    out=$(env "$variables" "$work/first/bin/quillovar" roll --seed 7 --count 60 2>"$work/err")
    status=$?
    if [ "$status" -ne 0 ] || [ -s "$work/err" ] || ! grep -qx "Effect: The first prefix speaks." <<<"$out"; then
        fail "roll with ${variables:0:40}... -> status $status: $(cat "$work/err")"
    fi
    env "$variables" "$work/first/bin/quillovar" check >"$work/out" 2>&1 ||
        fail "check with ${variables:0:40}...: $(cat "$work/out")"
done

# edit RUNS... as the given program; sets $out, $err and $status.
edit() {
    "$@" edit >"$work/out" 2>"$work/err"
    status=$? out=$(<"$work/out") err=$(<"$work/err")
}

own=$HOME/.local/share/quillovar/Surges.txt
q=$work/first/bin/quillovar

# The first edit copies the shipped list and prints where the copy is.
edit "$q"
[ "$status" -eq 0 ] || fail "edit exits $status: $err"
[ "$out" = "$own" ] || fail "edit printed '$out', expected $own"
cmp -s "$own" "$work/first/share/quillovar/Surges.txt" || fail "the own list is not a copy of the shipped one"

# The user changes it: every command reads it from then on, and edit leaves it.
printf '0001 My very own surge.\r\n' >"$own"
edit "$q"
[ "$status" -eq 0 ] && [ "$out" = "$own" ] || fail "edit with an own list: status $status, '$out', $err"
[ "$(cat "$own")" = $'0001 My very own surge.\r' ] || fail "edit changed the user's list"
[ "$("$q" check | head -n 1)" = "Checking $own (your own list)" ] || fail "check does not read the own list"
"$q" roll --count 60 | grep -qx "Effect: My very own surge." || fail "roll does not use the own list"

# With a display the list opens in the desktop's editor: xdg-open gets the
# path as its one argument, and what it prints does not mix with the path.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$#" "\$@" >"$work/opened"
echo "some chatter from the opener"
exit \${FAKE_STATUS:-0}
EOF
chmod +x "$work/bin/xdg-open"
DISPLAY=:99 PATH=$work/bin:$PATH edit "$q"
[ "$status" -eq 0 ] && [ "$out" = "$own" ] || fail "edit with a display: status $status, stdout '$out', $err"
[ "$(cat "$work/opened" 2>/dev/null)" = "1"$'\n'"$own" ] || fail "xdg-open was given: $(cat "$work/opened" 2>/dev/null)"
DISPLAY=:99 FAKE_STATUS=4 PATH=$work/bin:$PATH edit "$q"
[ "$status" -eq 1 ] && [ "$out" = "$own" ] && grep -q "xdg-open could not open" "$work/err" ||
    fail "a failing opener: status $status, $err"
WAYLAND_DISPLAY=wayland-0 PATH=$work/no-bin edit "$q"
[ "$status" -eq 1 ] && grep -q "xdg-open is not installed" "$work/err" || fail "no opener: status $status, $err"

# A home where the folders cannot be made: exit 2, a clear message, nothing on
# stdout, nothing made. A file in the way stops even root; a read-only home is
# tried as an ordinary user.
printf 'a file\n' >"$work/home-file"
HOME=$work/home-file edit "$q"
[ "$status" -eq 2 ] && [ -z "$out" ] && grep -q "^quillovar: cannot create the folder .*is not a folder" "$work/err" ||
    fail "home is a file: status $status, stdout '$out', $err"
mkdir -m 555 "$work/locked"
if [ "$(id -u)" -ne 0 ]; then
    as_user=()
elif command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    as_user=(skip)
fi
if [ "${as_user[0]:-}" != skip ]; then
    HOME=$work/locked edit "${as_user[@]}" "$q"
    [ "$status" -eq 2 ] && [ -z "$out" ] && grep -q "cannot create the folder $work/locked/.local: Permission denied" "$work/err" ||
        fail "read-only home: status $status, stdout '$out', $err"
    [ -z "$(ls -A "$work/locked")" ] || fail "something was made in the read-only home"
else
    echo "note: cannot run as an ordinary user here; the read-only home is not tried"
fi

# An own list behind a folder the user may not enter: roll and check report
# it and stop there, rather than quietly reading the shipped list.
if [ "${as_user[0]:-}" != skip ]; then
    mkdir -p "$work/shut/.local/share/quillovar"
    printf '0001 Behind a shut door.\r\n' >"$work/shut/.local/share/quillovar/Surges.txt"
    [ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$work/shut"
    chmod 000 "$work/shut/.local/share/quillovar"
    for command in check roll; do
        HOME=$work/shut "${as_user[@]}" "$q" $command >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" -eq 2 ] && grep -q "shut/.local/share/quillovar/Surges.txt: File access denied" "$work/err" ||
            fail "$command with an own list that cannot be reached: status $status, $(<"$work/err")"
    done
    chmod 755 "$work/shut/.local/share/quillovar"
fi

# A home that does not exist: exit 2, and nothing made under it.
HOME=$work/gone/x edit "$q"
[ "$status" -eq 2 ] && [ -z "$out" ] && grep -q "the home folder $work/gone/x does not exist" "$work/err" &&
    [ ! -e "$work/gone" ] || fail "a home that does not exist: status $status, stdout '$out', $err"

# A Surges.txt in the current folder comes before the list edit makes: edit
# says so, and still prints only the path on stdout.
mkdir "$work/with-list"
printf '0001 Here.\r\n' >"$work/with-list/Surges.txt"
(cd "$work/with-list" && edit "$q" && [ "$status" -eq 0 ] && [ "$out" = "$own" ] &&
    grep -q "^quillovar: note: Surges.txt in the current folder comes first" "$work/err") ||
    fail "edit beside a list of the current folder does not say it comes first: $(<"$work/err")"
(edit "$q" && ! grep -q "current folder" "$work/err") || fail "edit names a current folder's list that is not there"

# No shipped list to copy: exit 2 and nothing made.
rm -rf "$HOME/.local"
mkdir -p "$work/bare/bin"
cp "$program" "$work/bare/bin/quillovar"
edit "$work/bare/bin/quillovar"
[ "$status" -eq 2 ] && grep -q "no shipped list to copy" "$work/err" && [ ! -e "$HOME/.local" ] ||
    fail "nothing to copy: status $status, $err"

# Run from its build tree, the program ships the source tree's list.
source_tree=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$(dirname "$program")/../CMakeCache.txt" 2>/dev/null)
if [ -n "$source_tree" ] && [ -f "$source_tree/Surges.txt" ]; then
    edit "$program"
    [ "$status" -eq 0 ] && [ "$out" = "$own" ] && cmp -s "$own" "$source_tree/Surges.txt" &&
        grep -q "copied $source_tree/Surges.txt to your own list" "$work/err" ||
        fail "edit from the build tree: status $status, $err"
else
    echo "note: $program is not in a build tree beside its CMakeCache.txt; not tried from there"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
