#!/bin/bash
# The manual page and the program cannot drift apart: every command that the
# program's --help lists has a subsection in the page's OPTIONS, and each of
# those holds exactly the options that the command's own --help lists. Only
# option names are compared, not their wording.
# Usage: man_options.sh PROGRAM MANPAGE
set -u
program=$(realpath "$1") page=$(realpath "$2")
unset DISPLAY WAYLAND_DISPLAY
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

. "$(dirname "$0")/help.sh"
mapfile -t commands < <(help_commands)
[ "${#commands[@]}" -gt 0 ] || fail "quillovar --help lists no commands"

# man_options COMMAND: the option names in the tags (the line after each .TP)
# of the OPTIONS subsection ".SS quillovar COMMAND" (".SS quillovar" for none).
man_options() {
    awk -v want="quillovar${1:+ $1}" '
        /^\.SH/ { section = $2; part = ""; next }
        /^\.SS/ { part = substr($0, 5); gsub(/"/, "", part); next }
        section != "OPTIONS" || part != want { tag = 0; next }
        /^\.TP/ { tag = 1; next }
        tag {
            tag = 0
            line = $0
            gsub(/\\-/, "-", line)
            gsub(/\\f[BIRP]/, "", line)
            while (match(line, /(^|[ ,"])--?[a-z][a-z-]*/)) {
                option = substr(line, RSTART, RLENGTH)
                sub(/^[ ,"]/, "", option)
                print option
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$page" | LC_ALL=C sort -u
}

for command in "" "${commands[@]}"; do
    label="quillovar${command:+ $command}"
    # shellcheck disable=SC2086
    helped=$(help_options $command)
    documented=$(man_options "$command")
    [ -n "$helped" ] || fail "$label --help lists no options"
    [ -n "$documented" ] || { fail "the manual page has no options under '.SS $label'"; continue; }
    if [ "$helped" != "$documented" ]; then
        fail "$label: the manual page and --help list different options (< --help, > manual page)"
        diff <(echo "$helped") <(echo "$documented") | grep '^[<>]' | sed 's/^/  /' >&2
    fi
done

# Subsections for commands that the program no longer has.
while read -r sub; do
    found=
    for command in "" "${commands[@]}"; do
        [ "$sub" = "quillovar${command:+ $command}" ] && found=1
    done
    [ -n "$found" ] || fail "the manual page documents '$sub', which --help does not list"
done < <(awk '/^\.SH/ { section = $2 } section == "OPTIONS" && /^\.SS/ { s = substr($0, 5); gsub(/"/, "", s); print s }' "$page")

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the manual page lists the options of: quillovar ${commands[*]}"
