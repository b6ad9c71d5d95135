#!/usr/bin/env bash
# Times two builds of vornelik-encode against each other on the same inputs, runs
# alternating so that a busy machine slows both alike, and prints the median
# wall-clock time of each and the ratio new / old, per mode.
# Usage: bench/old_vs_new.sh OLD_BUILD NEW_BUILD [MEGABYTES] [RUNS]
#   OLD_BUILD, NEW_BUILD  build folders with cli/vornelik-encode; OLD_BUILD also
#                         gives the generators (make_lua_script, make_corpus)
#   MEGABYTES             size of each generated input (default 64)
#   RUNS                  runs of each program per mode (default 7)
set -euo pipefail
[ $# -ge 2 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
megabytes=${3:-64}
runs=${4:-7}

command -v python3 >/dev/null || { echo "missing python3: run scripts/setup.sh" >&2; exit 1; }
source "$(dirname "$0")/two_builds.sh"
two_builds "$1" "$2" make_lua_script make_corpus

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$old/bench/encoder/make_corpus" "$megabytes" cp1251 >"$work/text.cp1251"
"$old/bench/encoder/make_corpus" "$megabytes" utf-8 >"$work/text.utf-8"
"$old/bench/luasource/make_lua_script" "$megabytes" >"$work/script.lua"
"$old_filter" --lua "$work/script.lua" >"$work/escaped.lua"

# seconds INPUT PROGRAM ARGS...: how long the run took, INPUT on its standard
# input (none if empty), its output thrown away. Wall time, to the microsecond:
# time(1) rounds to hundredths, and the CPU times a virtual machine reports for
# a child can be several times its wall time.
seconds() {
  python3 -c 'import subprocess, sys, time
stdin = open(sys.argv[1], "rb") if sys.argv[1] else subprocess.DEVNULL
start = time.perf_counter()
subprocess.run(sys.argv[2:], stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(f"{time.perf_counter() - start:.4f}")' "$@"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# row NAME ARGS...: both programs on a named input; row_stdin NAME INPUT ARGS...: on standard input.
row() { row_stdin "$1" "" "${@:2}"; }

row_stdin() {
  local name=$1 input=$2; shift 2
  local old_times=() new_times=()
  for _ in $(seq "$runs"); do
    old_times+=("$(seconds "$input" "$old_filter" "$@")")
    new_times+=("$(seconds "$input" "$new_filter" "$@")")
  done
  local o n
  o=$(printf '%s\n' "${old_times[@]}" | median)
  n=$(printf '%s\n' "${new_times[@]}" | median)
  awk -v name="$name" -v o="$o" -v n="$n" 'BEGIN { printf "%-28s %8.4f s %8.4f s %7.3f\n", name, o, n, n / o }'
}

printf "%-28s %10s %10s %7s\n" "$megabytes MB, median of $runs" old new "new/old"
row "text, --from cp1251" --from cp1251 "$work/text.cp1251"
row "text, --from utf-8" --from utf-8 "$work/text.utf-8"
row "text, auto" "$work/text.utf-8"
row "--decode" --decode "$work/escaped.lua"
row "--lua" --lua --from utf-8 "$work/script.lua"
row_stdin "--lua, standard input" "$work/script.lua" --lua --from utf-8
row "--lua --check" --lua --check --from utf-8 "$work/escaped.lua"
row "--lua --check, findings" --lua --check --from utf-8 "$work/script.lua"
row "--lua --decode" --lua --decode --from utf-8 "$work/escaped.lua"
row "--lua, auto" --lua "$work/script.lua"
