#!/bin/bash
# Fails when a static library holds a mutable object of its own: a symbol in
# .bss, .data, .tbss or .tdata, or in one of their subsections (.bss.*,
# .data.rel.local ... as inline and template statics and relocated pointers
# get them).  Read-only data that the loader relocates (.data.rel.ro*) is
# allowed, and so is the compiler's reference to the exception personality
# routine (DW.ref.__gxx_personality_v0), which the code itself never writes.
#   no_mutable_state.sh OBJDUMP ARCHIVE...
set -euo pipefail
objdump=$1
shift
status=0
for archive in "$@"; do
    table=$("$objdump" -t "$archive") || { echo "cannot read the symbols of $archive" >&2; exit 2; }
    # A symbol line: address, flags, section, then a tab, size and name.
    found=$(awk -F'\t' '
        NF >= 2 {
            n = split($1, head, " ")
            section = head[n]
            flags = substr($1, 18, 7)
            split($2, tail, " ")
            name = tail[length(tail)]
            if (flags ~ /d/ || section ~ /^\.data\.rel\.ro/ || name == "DW.ref.__gxx_personality_v0")
                next
            if (section ~ /^\.(bss|data|tbss|tdata)(\.|$)/)
                print "  " section "  " name
        }' <<<"$table")
    if [[ -n $found ]]; then
        echo "$archive holds mutable objects:"
        echo "$found"
        status=1
    fi
done
exit $status
