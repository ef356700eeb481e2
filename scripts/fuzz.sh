#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them one after the other,
# each bounded by a number of runs or by seconds.
#
#   scripts/fuzz.sh [--build DIR] [--target NAME] [--runs N | --seconds S]
#                   [--ci] [--log FILE] [--jobs J] [-- LIBFUZZER-ARGS...]
#
#   --build DIR    build folder (default: build-fuzz at the top of the
#                  source tree); configured with clang and QUILLOVAR_FUZZ=ON
#   --target NAME  only this target (default: every one of them):
#                    fuzz_effectlist   reading an effect list, expanding it
#                    fuzz_tableimport  making an effect list of a table
#                    fuzz_reference    reading and writing a reference
#   --runs N       stop each after N executions (default: 2000000)
#   --seconds S    stop each after S seconds instead
#   --ci           the bounded run for CI: 60 seconds the effect list, 45
#                  each of the others (or --seconds S each), each one's
#                  output to DIR/fuzz-ci-NAME.log and only its end shown
#   --log FILE     libFuzzer's output to FILE (with --target); its last
#                  lines are shown (more of them after a finding)
#   --jobs J       build jobs (default: 1; the machine is shared)
#
# CI:       scripts/fuzz.sh --ci
# By hand:  scripts/fuzz.sh --runs 10000000   (or --seconds 3600)
#           scripts/fuzz.sh --target fuzz_tableimport --seconds 600
#
# The seeds in fuzz/corpus/NAME/ are read, never written: new inputs go to
# DIR/corpus/NAME, which later runs start from.  A finding is written to
# DIR/artifacts/ and fails the run: every target still runs, and the script
# ends with the status of the first that failed (non-zero); reproduce it
# with DIR/fuzz/NAME DIR/artifacts/<file>.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
all=(fuzz_effectlist fuzz_tableimport fuzz_reference)
targets=()
runs=2000000
seconds=""
jobs=1
log=""
ci=""
extra=()

while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --target) targets=("$2"); shift 2 ;;
    --runs) runs=$2; seconds=""; shift 2 ;;
    --seconds) seconds=$2; runs=""; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --ci) ci=1; runs=""; shift ;;
    --log) log=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz.sh: unknown argument: $1" >&2; exit 64 ;;
  esac
done

if [[ ${#targets[@]} -eq 0 ]]; then
  targets=("${all[@]}")
elif [[ " ${all[*]} " != *" ${targets[0]} "* ]]; then
  echo "fuzz.sh: no fuzz target ${targets[0]} (there are: ${all[*]})" >&2
  exit 64
fi
if [[ -n "$log" && ${#targets[@]} -gt 1 ]]; then
  echo "fuzz.sh: --log names one file: give --target too" >&2
  exit 64
fi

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
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

artifacts="$build/artifacts"
mkdir -p "$artifacts"

# Seconds of the CI run: the effect list, fuzzed longest, has the most to
# reach.
ci_seconds() {
  if [[ -n "$seconds" ]]; then
    echo "$seconds"
  elif [[ $1 == fuzz_effectlist ]]; then
    echo 60
  else
    echo 45
  fi
}

# Runs one target; its status is libFuzzer's: non-zero after a finding or a
# sanitizer report.
fuzz_one() {
  local target=$1 out=$log
  local binary="$build/fuzz/$target"
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"

  local limit=(-runs="$runs")
  if [[ -n "$ci" ]]; then
    limit=(-max_total_time="$(ci_seconds "$target")")
    out=${log:-$build/fuzz-ci-$target.log}
  elif [[ -n "$seconds" ]]; then
    limit=(-max_total_time="$seconds")
  fi

  local seeds=()
  [[ -d "$here/fuzz/corpus/$target" ]] && seeds=("$here/fuzz/corpus/$target")

  local run=("$binary" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/"
             ${extra[@]+"${extra[@]}"} "$corpus" ${seeds[@]+"${seeds[@]}"})

  echo "fuzz.sh: $binary ${limit[*]} (corpus $corpus)"
  # -print_final_stats shows the executions actually done.
  if [[ -z "$out" ]]; then
    "${run[@]}"
    return
  fi
  local status=0
  "${run[@]}" >"$out" 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    tail -n 8 "$out"
  else
    tail -n 120 "$out"
    echo "fuzz.sh: $target failed (status $status); whole output in $out, inputs in $artifacts/" >&2
  fi
  return "$status"
}

first=0
failed=()
for target in "${targets[@]}"; do
  status=0
  fuzz_one "$target" || status=$?
  if [[ $status -ne 0 ]]; then
    failed+=("$target")
    [[ $first -eq 0 ]] && first=$status
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
fi
exit "$first"
