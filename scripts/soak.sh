#!/usr/bin/env bash
# The soak: long runs in one process, with the resident memory read as they
# go, to show that it stays flat.  Prints figures; judges nothing unless
# given --max-growth-kib.
#
#   scripts/soak.sh [--build DIR] [--surges N] [--list FILE]
#                   [--max-growth-kib N] [--jobs J]
#
#   --build DIR          build folder (default: build-bench beside this
#                        script's parent), configured with QUILLOVAR_BENCH=ON
#   --surges N           surges in the core soak (default: 1000000)
#   --list FILE          effect list to roll from (default: a small built-in
#                        one; Surges.txt is the real one)
#   --max-growth-kib N   fail (exit 1) when memory grows by more than N KiB
#                        from the first reading to the last
#
# Two halves:
#   core    bench/soak_core: a million surges with a template list, the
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

# Hook for the window half, to be filled in with the app: build the app's
# soak entry (target quillovar, or a soak program beside it), then send ten
# thousand window commands (Roll, Dweomer, Copy, loading the list, ...) to
# the main window under QT_QPA_PLATFORM=offscreen, reading the resident set
# size every 1,000 commands the way soak_core does (bench/rss.h has the
# reading) and printing the growth from the first reading to the last,
# honouring $max_growth like the core half.  Until then it says so and
# returns 0, so that the core half still runs on its own.
window_soak() {
  echo "soak.sh: window soak not wired up yet (it needs the app); skipped"
  return 0
}

status=0
echo "== core soak"
core_soak || status=$?
echo "== window soak"
window_soak || status=$?
exit "$status"
