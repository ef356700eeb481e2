#!/usr/bin/env bash
# The soak: long runs in one process, with the resident memory read as they
# go, to show that it stays flat.  Prints figures; judges nothing unless
# given --max-growth-kib.
#
#   scripts/soak.sh [--build DIR] [--surges N] [--list FILE]
#                   [--max-growth-kib N] [--jobs J]
#
#   --build DIR          build folder (default: build-bench at the top
#                        of the source tree), configured with QUILLOVAR_BENCH=ON
#   --surges N           surges in the core soak (default: 1000000)
#   --list FILE          effect list to roll from (default: a small built-in
#                        one; Surges.txt is the real one)
#   --max-growth-kib N   fail (exit 1) when memory grows by more than N KiB
#                        from the first reading to the last
#
# Two halves:
#   core    bench/soak_core: a million surges with an effect list, the
#           resident set size every 100,000 surges and the growth.
#   window  ten thousand window commands, offscreen: see window_soak below.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
surges=1000000
list=""
max_growth=""
jobs=1

while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --surges) surges=$2; shift 2 ;;
    --list) list=$2; shift 2 ;;
    --max-growth-kib) max_growth=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done

core_soak() {
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DQUILLOVAR_BENCH=ON -DQUILLOVAR_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target soak_core
  local args=(--surges "$surges")
  [[ -n "$list" ]] && args+=(--list "$list")
  [[ -n "$max_growth" ]] && args+=(--max-growth-kib "$max_growth")
  "$build/bench/soak_core" "${args[@]}"
}

# The window half: ten thousand commands (Surge, Dweomer, Copy in turn) on
# the main window, offscreen, in the folder of the shipped effect list.
window_soak() {
  cmake --build "$build" -j"$jobs" --target soak_window
  local args=(--commands 10000)
  [[ -n "$max_growth" ]] && args+=(--max-growth-kib "$max_growth")
  (cd "$here" && QT_QPA_PLATFORM=offscreen "$build/bench/soak_window" "${args[@]}")
}

status=0
echo "== core soak"
core_soak || status=$?
echo "== window soak"
window_soak || status=$?
exit "$status"
