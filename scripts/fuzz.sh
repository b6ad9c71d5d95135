#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs them.
#   scripts/fuzz.sh                          every target in turn, ten minutes each
#   scripts/fuzz.sh -t 0 split_reads         one target until Ctrl+C
#   scripts/fuzz.sh -t 3600 -j 2 split_reads one target for an hour, two processes
#   scripts/fuzz.sh -t 30                    every target for 30 s: the CI step
#   scripts/fuzz.sh --list                   the targets
# Options: -t SECONDS per target (0: no limit), -j N processes per target.
# New inputs go to build-fuzz/corpus/TARGET (the seeds in fuzz/corpus stay as they
# are); a crash or a broken property is saved in build-fuzz/findings/TARGET and the
# run fails, saying how to reproduce it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNELIK_FUZZ_BUILD:-$root/build-fuzz}
# The targets, each with any longest input of its own, from the list the build reads too.
targets_all=()
declare -A max_lens=()
while read -r name max_len; do
  [[ -z $name || $name == \#* ]] && continue
  targets_all+=("$name")
  [ -z "$max_len" ] || max_lens[$name]=$max_len
done <"$root/fuzz/targets.txt"

seconds=600
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --list) printf '%s\n' "${targets_all[@]}"; exit 0 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "$0: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")
for target in "${targets[@]}"; do
  [[ " ${targets_all[*]} " == *" $target "* ]] || { echo "$0: no target '$target' (see --list)" >&2; exit 2; }
done

"$root/scripts/setup.sh" linux fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNELIK_WERROR=ON -DVORNELIK_SANITIZE=ON -DVORNELIK_FUZZ=ON \
  -DVORNELIK_TESTS=OFF -DVORNELIK_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j2

# The sanitizers stop at the first fault; libFuzzer then saves the input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  program=$build/fuzz/fuzz_$target
  # The limit on one input is wall-clock time, and a niced run on a busy
  # machine may wait for seconds: generous, so that only a hang reaches it.
  options=(-max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 -max_len="${max_lens[$target]:-4096}"
           -dict="$root/fuzz/dict/$target.dict" -artifact_prefix="$findings/" -print_final_stats=1)
  [ "$jobs" -gt 1 ] && options+=(-jobs="$jobs" -workers="$jobs")
  echo "== $target (${seconds}s; 0 means until stopped)"
  # New inputs are written to the first folder only; the seeds are read.
  # Long runs share the machine: they take what other work leaves.
  if (cd "$build" && nice -n 19 "$program" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target"); then
    continue
  fi
  failed+=("$target")
  for finding in "$findings"/*; do
    [ -e "$finding" ] || continue
    echo "finding: $finding"
    echo "  reproduce:  $program $finding"
    echo "  minimise:   $program -minimize_crash=1 -runs=100000 $finding"
    echo "  keep it:    copy it into fuzz/corpus/$target/ (the ordinary tests replay it) and add a row to the tests"
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
