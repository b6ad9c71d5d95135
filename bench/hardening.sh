#!/usr/bin/env bash
# What Debian's hardening costs: the encoder benchmarks and the filter's text
# and Lua modes, built without and with it, run alternately in one run so
# that both see the same machine. Prints each figure and with/without.
# Usage: bench/hardening.sh [MEGABYTES]   (the filter's input size, default 32)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
megabytes=${1:-32}
source "$root/bench/timing.sh"

declare -A build=([without]=$root/build-bench-hardening-off [with]=$root/build-bench-hardening-on)
declare -A flag=([without]=OFF [with]=ON)
for kind in without with; do
  cmake -S "$root" -B "${build[$kind]}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNELIK_TESTS=OFF \
    -DVORNELIK_HARDEN="${flag[$kind]}" >/dev/null
  bench_build "${build[$kind]}" encoder_bench make_corpus make_lua_script vornelik-encode
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${build[with]}/bench/encoder/make_corpus" "$megabytes" utf-8 >"$work/text.txt"
"${build[with]}/bench/luasource/make_lua_script" "$megabytes" >"$work/script.lua"

# Google Benchmark's median of three for each benchmark, in CPU milliseconds
# (the wall clock of a shared machine says more about the neighbours).
medians() {  # build dir
  "$1/bench/encoder/encoder_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null 2>&1
  python3 -c '
import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") == "median":
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[run["time_unit"]]
        print(run["run_name"], run["cpu_time"] * scale)' "$work/bench.json"
}
declare -A ms
for round in 1 2; do
  for kind in without with; do
    while read -r name value; do
      # The better of the two rounds, so a busy moment weighs less.
      key=$kind/$name
      if [ -z "${ms[$key]:-}" ] || awk -v a="$value" -v b="${ms[$key]}" 'BEGIN { exit !(a < b) }'; then
        ms[$key]=$value
      fi
    done < <(medians "${build[$kind]}")
  done
done

printf '%-34s %12s %12s %8s\n' "benchmark (CPU ms)" without with "with/without"
for key in "${!ms[@]}"; do
  [[ $key == without/* ]] || continue
  name=${key#without/}
  awk -v n="$name" -v a="${ms[without/$name]}" -v b="${ms[with/$name]}" \
    'BEGIN { printf "%-34s %12.3f %12.3f %8.3f\n", n, a, b, b / a }'
done | sort

for mode in text lua; do
  input=$work/text.txt; args=()
  [ "$mode" = lua ] && { input=$work/script.lua; args=(--lua); }
  read -r a _ < <(best "$input" "${build[without]}/cli/vornelik-encode" "${args[@]}")
  read -r b _ < <(best "$input" "${build[with]}/cli/vornelik-encode" "${args[@]}")
  awk -v n="vornelik-encode ${args[*]:-} ${megabytes} MB" -v a="$a" -v b="$b" \
    'BEGIN { printf "%-34s %12.3f %12.3f %8.3f\n", n, a * 1000, b * 1000, b / a }'
done
