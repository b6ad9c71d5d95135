#!/usr/bin/env bash
# Prints the peak resident memory of vornelik-encode in each mode over a
# generated input, the input named on the command line and then on standard
# input: a program that streams stays near the same few megabytes whatever the
# size, and one that holds its input grows with it.
# Usage: bench/peak_rss.sh BUILD [MEGABYTES]
#   BUILD      a build folder with cli/vornelik-encode; it also gives the
#              generators (make_lua_script, make_corpus), built if missing
#   MEGABYTES  size of each generated input (default 64)
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd)
megabytes=${2:-64}

command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time: run scripts/setup.sh" >&2; exit 1; }
filter=$build/cli/vornelik-encode
[ -x "$filter" ] || { echo "no $filter: build vornelik-encode there first" >&2; exit 1; }
cmake --build "$build" --target make_lua_script make_corpus -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/encoder/make_corpus" "$megabytes" utf-8 >"$work/text.utf-8"
# The generated script holds Russian text in its strings: a check finds them.
"$build/bench/luasource/make_lua_script" "$megabytes" >"$work/script.lua"
"$filter" --lua --from utf-8 "$work/script.lua" >"$work/escaped.lua"

# peak WAY INPUT ARGS...: the peak RSS in MB of one run, INPUT named (WAY
# file) or given on standard input (WAY stdin), its output thrown away; a
# status past 1 (1 is a check's findings) is no measure, so it is shown.
peak() {
  local way=$1 input=$2 status=0; shift 2
  if [ "$way" = file ]; then
    /usr/bin/time -f %M -o "$work/kb" "$filter" "$@" "$input" >/dev/null 2>"$work/err" || status=$?
  else
    /usr/bin/time -f %M -o "$work/kb" "$filter" "$@" <"$input" >/dev/null 2>"$work/err" || status=$?
  fi
  if [ "$status" -gt 1 ]; then
    echo "status $status"
    return
  fi
  # time(1) puts a line of its own before the figure when the status is not 0.
  tail -n 1 "$work/kb" | awk '{ printf "%.1f", $1 / 1024 }'
}

row() {
  local name=$1 input=$2; shift 2
  printf "%-36s %10s %10s\n" "$name" "$(peak file "$input" "$@")" "$(peak stdin "$input" "$@")"
}

printf "%-36s %10s %10s\n" "peak RSS in MB, $megabytes MB input" file stdin
row "text" "$work/text.utf-8" --from utf-8
row "--lua" "$work/script.lua" --lua --from utf-8
row "--lua --decode" "$work/escaped.lua" --lua --decode --from utf-8
row "--lua --check, clean" "$work/escaped.lua" --lua --check --from utf-8
row "--lua --check, findings" "$work/script.lua" --lua --check --from utf-8
row "--repair --lua" "$work/script.lua" --repair --lua
row "--repair --lua --to cp1251" "$work/script.lua" --repair --lua --to cp1251
row "--repair --lua --check" "$work/script.lua" --repair --lua --check
