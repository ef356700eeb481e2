#!/bin/bash
# Installs what Quillovar needs from Debian's packages, or only the packages
# named (scripts/setup.sh [PACKAGE...]); quick when all of it is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# With packages named, only those; otherwise every one in packages.txt.
if (($#)); then
    wanted=("$@")
else
    mapfile -t wanted < <(grep -v '^#' "$here/packages.txt" | grep -v '^$')
fi
missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
