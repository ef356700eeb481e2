#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it, bounded by a number of
# runs or by seconds.
#
#   scripts/fuzz.sh [--build DIR] [--target NAME] [--runs N | --seconds S]
#                   [--ci] [--log FILE] [--jobs J] [-- LIBFUZZER-ARGS...]
#
#   --build DIR    build folder (default: build-fuzz at the top of the
#                  source tree); configured with clang and QUILLOVAR_FUZZ=ON
#   --target NAME  fuzz target (default: fuzz_effectlist)
#   --runs N       stop after N executions (default: 2000000)
#   --seconds S    stop after S seconds instead
#   --ci           the bounded run for CI: --seconds 60, output to
#                  DIR/fuzz-ci.log and only its end shown
#   --log FILE     libFuzzer's output to FILE; its last lines are shown
#                  (more of them after a finding)
#   --jobs J       build jobs (default: 1; the machine is shared)
#
# CI:       scripts/fuzz.sh --ci
# By hand:  scripts/fuzz.sh --runs 10000000   (or --seconds 3600)
#
# The seeds in fuzz/corpus/ are read, never written: new inputs go to
# DIR/corpus/NAME, which later runs start from.  A finding is written to
# DIR/artifacts/ and ends the run with libFuzzer's exit status (non-zero);
# reproduce it with DIR/fuzz/NAME DIR/artifacts/<file>.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
target=fuzz_effectlist
runs=2000000
seconds=""
jobs=1
log=""
ci=""
extra=()

while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --target) target=$2; shift 2 ;;
    --runs) runs=$2; seconds=""; shift 2 ;;
    --seconds) seconds=$2; runs=""; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --ci) ci=1; seconds=60; runs=""; shift ;;
    --log) log=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done

cc=${CC:-clang}
cxx=${CXX:-clang++}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz.sh: $cxx not found (apt-get install clang)" >&2
  exit 69
fi

CC="$cc" CXX="$cxx" cmake -S "$here" -B "$build" \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLOVAR_FUZZ=ON -DQUILLOVAR_TESTS=OFF -DQUILLOVAR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "$target"

[[ -n "$ci" && -z "$log" ]] && log="$build/fuzz-ci.log"

binary="$build/fuzz/$target"
corpus="$build/corpus/$target"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"

limit=(-runs="$runs")
[[ -n "$seconds" ]] && limit=(-max_total_time="$seconds")

seeds=()
[[ -d "$here/fuzz/corpus" ]] && seeds=("$here/fuzz/corpus")

run=("$binary" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/"
     ${extra[@]+"${extra[@]}"} "$corpus" ${seeds[@]+"${seeds[@]}"})

echo "fuzz.sh: $binary ${limit[*]} (corpus $corpus)"
# -print_final_stats shows the executions actually done; a finding or a
# sanitizer report ends libFuzzer with a non-zero status, and so this script.
if [[ -z "$log" ]]; then
  exec "${run[@]}"
fi
status=0
"${run[@]}" >"$log" 2>&1 || status=$?
if [[ $status -eq 0 ]]; then
  tail -n 8 "$log"
else
  tail -n 120 "$log"
  echo "fuzz.sh: $target failed (status $status); whole output in $log, inputs in $artifacts/" >&2
fi
exit "$status"
