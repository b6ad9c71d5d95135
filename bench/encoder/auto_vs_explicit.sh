#!/usr/bin/env bash
# Times --from auto against the encoding given, on the same file saved in each
# encoding, in text mode and with --lua: a file is read once more to be judged,
# a stream is judged as it comes. Prints each time and the ratio auto / given.
# Usage: bench/encoder/auto_vs_explicit.sh [MEGABYTES] [BUILD_DIR]
#   MEGABYTES  size of each input in windows-1251 (default 100)
#   BUILD_DIR  an optimised build to use or make (default build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
megabytes=${1:-100}
build=${2:-$root/build-bench}

command -v iconv >/dev/null || { echo "missing iconv: run scripts/setup.sh" >&2; exit 1; }
source "$root/bench/timing.sh"
bench_build "$build" vornelik-encode make_corpus make_lua_script
filter=$build/cli/vornelik-encode

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/encoder/make_corpus" "$megabytes" utf-8 >"$work/text.utf-8"
"$build/bench/encoder/make_corpus" "$megabytes" cp1251 >"$work/text.cp1251"
"$build/bench/luasource/make_lua_script" "$megabytes" >"$work/script.utf-8"
iconv -f UTF-8 -t CP1251 "$work/script.utf-8" >"$work/script.cp1251"

# Judged, each gives what it gives told.
for input in text script; do
  mode=$([ $input = script ] && echo --lua || true)
  for encoding in utf-8 cp1251; do
    cmp -s <("$filter" $mode "$work/$input.$encoding") <("$filter" $mode --from $encoding "$work/$input.$encoding") ||
      echo "WARNING: $input in $encoding: --from auto does not give what --from $encoding gives" >&2
  done
done

# A row: the input, the mode, then the seconds given, auto on the file, and
# auto on standard input (through a shell's redirection, so still no pipe).
row() {
  local input=$1 mode=$2 encoding=$3 given file stream
  read -r given _ < <(best "$work/$input.$encoding" "$filter" $mode --from "$encoding")
  read -r file _ < <(best "$work/$input.$encoding" "$filter" $mode)
  read -r stream _ < <(best "$work/$input.$encoding" sh -c '"$0" $1 <"$2"' "$filter" "$mode")
  local bytes
  bytes=$(stat -c %s "$work/$input.$encoding")
  awk -v name="$input $mode, $encoding" -v mb="$((bytes / 1000000))" -v g="$given" -v f="$file" -v s="$stream" 'BEGIN {
    printf "%-26s %4d MB  given %6.3f s  auto file %6.3f s (%.2f)  auto stdin %6.3f s (%.2f)\n", name, mb, g, f, f / g, s, s / g
  }'
}
echo "seconds, best of three; (auto / given), bar for a file: at most one more read of it"
row text "" utf-8
row text "" cp1251
row script --lua utf-8
row script --lua cp1251
