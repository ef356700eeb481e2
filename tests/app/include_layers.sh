#!/bin/bash
# No include runs back up: each file of the window includes only headers of
# the window that stand below it in the order here (or its own), and the
# command line includes none of the window's.
#   include_layers.sh SOURCE-DIR
set -u
root=$1
# From the bottom up.
layers=(Controls Placement Platform Signals Accessibility History FrmMain Window main)
failures=0

rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

for file in "$root"/app/*.cpp "$root"/app/*.h; do
    name=$(basename "${file%.*}")
    # TMain's sources, FrmMain*.cpp, are one layer.
    [[ $name == FrmMain* ]] && name=FrmMain
    own=$(rank "$name")
    if [ "$own" -lt 0 ]; then
        echo "FAIL: app/$(basename "$file") has no place in the layers of this test"
        failures=$((failures + 1))
        continue
    fi
    while read -r header; do
        [ -e "$root/app/$header" ] || continue # not the window's
        below=$(rank "${header%.h}")
        if [ "${header%.h}" != "$name" ] && [ "$below" -ge "$own" ]; then
            echo "FAIL: app/$(basename "$file") includes $header, which stands above it"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done

for file in "$root"/cli/*.cpp "$root"/cli/*.h; do
    while read -r header; do
        if [ -e "$root/app/$header" ]; then
            echo "FAIL: cli/$(basename "$file") includes the window's $header"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done

[ "$failures" -eq 0 ] && echo "no include runs back up"
exit $((failures > 0))
