#!/bin/bash
# The bash completion offers every command and every option that --help
# lists, each where it belongs, and file names after --effects, for check and
# for import and its -o.
# Usage: completion.sh PROGRAM COMPLETION-FILE
set -u
program=$(realpath "$1") script=$(realpath "$2")
unset DISPLAY WAYLAND_DISPLAY
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "skipped: $framework is not installed (bash-completion)"; exit 77; }
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
. "$(dirname "$0")/help.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lists.d"
touch "$work/list-one.txt" "$work/list-two.txt"
cd "$work" || exit 1

# offered WORDS...: what completing the last word offers, one a line, sorted.
offered() {
    bash --norc --noprofile -c '
        . "$1"; . "$2"; shift 2
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _quillovar quillovar "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completion "$framework" "$script" "$@" | LC_ALL=C sort -u
}

# expect WHAT GOT WANT
expect() {
    [ "$2" = "$3" ] || fail "$1: offered [$(echo $2)], expected [$(echo $3)]"
}

mapfile -t commands < <(help_commands)
[ "${#commands[@]}" -gt 0 ] || fail "quillovar --help lists no commands"
expect "commands" "$(offered quillovar '')" "$(printf '%s\n' "${commands[@]}" | LC_ALL=C sort)"
for command in "" "${commands[@]}"; do
    # shellcheck disable=SC2086
    expect "options of 'quillovar $command'" "$(offered quillovar $command - | grep -- '^--')" \
        "$(help_options $command | grep -- '^--')"
done
expect "a prefix" "$(offered quillovar roll --c)" "--count"
expect "after --seed" "$(offered quillovar roll --seed '')" ""
expect "files after --effects" "$(offered quillovar roll --effects list)" $'list-one.txt\nlist-two.txt\nlists.d'
expect "files after --effects=" "$(offered quillovar --effects=lis)" $'list-one.txt\nlist-two.txt\nlists.d'
expect "files for check" "$(offered quillovar check list-t)" "list-two.txt"
expect "folders for check" "$(offered quillovar check lists)" "lists.d"
expect "standard input for check" "$(offered quillovar check - | grep -vx -- '--.*')" "-"
expect "files for import" "$(offered quillovar import list-o)" "list-one.txt"
expect "files after import -o" "$(offered quillovar import -o list-t)" "list-two.txt"
expect "the table after import -o FILE" "$(offered quillovar import -o new.txt list-o)" "list-one.txt"
expect "the command after the window's options" "$(offered quillovar --seed 4 ch)" "check"
# A long option takes one dash as well.
expect "the command after a one-dash --seed" "$(offered quillovar -seed 4 ch)" "check"
expect "files after -effects" "$(offered quillovar roll -effects list)" $'list-one.txt\nlist-two.txt\nlists.d'
expect "after -count" "$(offered quillovar roll -count '')" ""

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
