# What the program's --help lists, for the tests that hold the manual page
# and the completion to it. Sourced, not run; needs $program.

# help_commands: the commands in the "Commands:" block of the top-level help.
help_commands() {
    "$program" --help | awk '/Commands:$/ { on = 1; next } on && /^$/ { exit } on { print $1 }'
}

# help_options ARGS...: the option names in the option column of
# `quillovar ARGS... --help`, sorted.
help_options() {
    "$program" "$@" --help | awk '
        /^  -/ {
            column = substr($0, 3)
            end = index(column, "  ")
            if (end) column = substr(column, 1, end - 1)
            while (match(column, /--?[a-z][a-z-]*/)) {
                print substr(column, RSTART, RLENGTH)
                column = substr(column, RSTART + RLENGTH)
            }
        }' | LC_ALL=C sort -u
}
