#!/bin/bash
# Checks that every tracked C++ file follows .clang-format; with --fix,
# formats them in place.  Hand layout stays between clang-format off and on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "format: the files above differ from .clang-format (scripts/format.sh --fix formats them)" >&2
    exit 1
fi
