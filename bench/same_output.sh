#!/usr/bin/env bash
# Shows that two builds of vornelik-encode write the same: the same bytes on
# standard output, the same messages and the same exit status, in every mode,
# on the Lua tests' scripts, the fuzz seeds and large generated inputs. For a
# change that must not change behaviour: build the old commit, then the new.
# Usage: bench/same_output.sh OLD_BUILD NEW_BUILD [MEGABYTES]
#   OLD_BUILD, NEW_BUILD  build folders with cli/vornelik-encode; OLD_BUILD also
#                         gives the scripts and generators (lsp_write_scripts,
#                         make_lua_script, make_corpus), built if missing
#   MEGABYTES             size of each generated input (default 64)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
[ $# -ge 2 ] || { sed -n '2,11p' "$0" >&2; exit 2; }
megabytes=${3:-64}

command -v iconv >/dev/null || { echo "missing iconv: run scripts/setup.sh" >&2; exit 1; }
source "$here/two_builds.sh"
two_builds "$1" "$2" lsp_write_scripts make_lua_script make_corpus

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
small=$work/small
mkdir -p "$small" "$work/large"
"$old/tests/lsp/conformance/lsp_write_scripts" "$small" 100
for seed in "$root"/fuzz/corpus/*/*; do
  cp "$seed" "$small/$(basename "$(dirname "$seed")")-$(basename "$seed")"
done
make_lua_script=$old/bench/luasource/make_lua_script
make_corpus=$old/bench/encoder/make_corpus
"$make_lua_script" "$megabytes" >"$work/large/script.utf-8"
iconv -f UTF-8 -t CP1251 "$work/large/script.utf-8" >"$work/large/script.cp1251"
"$make_corpus" "$megabytes" utf-8 >"$work/large/text.utf-8"
"$make_corpus" "$megabytes" cp1251 >"$work/large/text.cp1251"
# Decoding needs escapes to turn back: the old program's own output.
"$old_filter" "$work/large/text.utf-8" >"$work/large/text.escaped"
"$old_filter" --lua "$work/large/script.utf-8" >"$work/large/script.escaped"

modes=(
  "" "--from utf-8" "--from cp1251" "--to cp1251" "--from cp1251 --to utf-8" "--strings utf-8"
  "--decode" "--decode --from cp1251" "--decode --to cp1251" "--decode --strings utf-8"
  "--lua" "--lua --from utf-8" "--lua --from cp1251" "--lua --to cp1251" "--lua --from cp1251 --to utf-8"
  "--lua --strings utf-8" "--lua --strings utf-8 --to cp1251"
  "--lua --check" "--lua --check --from cp1251" "--lua --check --strings utf-8"
  "--lua --decode" "--lua --decode --from cp1251" "--lua --decode --strings utf-8" "--lua --decode --to cp1251"
  "--lua --check --format json"
  "--repair" "--repair --to cp1251" "--repair --lua" "--repair --lua --to cp1251" "--repair --lua --to utf-8"
  "--repair --lua --check"
)

compared=0
differ=0
declare -A differing=()  # runs that differ, by mode and way
# same MODE FILE: both programs on FILE, then on it as standard input.
same() {
  local mode=$1 file=$2 way
  for way in file stdin; do
    local a=$work/a b=$work/b sa=0 sb=0
    if [ $way = file ]; then
      "$old_filter" $mode "$file" >"$a.out" 2>"$a.err" || sa=$?
      "$new_filter" $mode "$file" >"$b.out" 2>"$b.err" || sb=$?
    else
      "$old_filter" $mode <"$file" >"$a.out" 2>"$a.err" || sa=$?
      "$new_filter" $mode <"$file" >"$b.out" 2>"$b.err" || sb=$?
    fi
    compared=$((compared + 1))
    if [ $sa != $sb ] || ! cmp -s "$a.out" "$b.out" || ! cmp -s "$a.err" "$b.err"; then
      differ=$((differ + 1))
      differing["$mode ($way)"]=$(( ${differing["$mode ($way)"]:-0} + 1 ))
      # Past the first twenty, only counted; a test that fails here would end the run under set -e.
      if [ $differ -le 20 ]; then echo "DIFFERS: $mode on $way $(basename "$file") (status $sa, $sb)" >&2; fi
    fi
  done
}

for file in "$small"/*; do
  for mode in "${modes[@]}"; do same "$mode" "$file"; done
done
small_runs=$compared
for file in "$work"/large/*; do
  for mode in "${modes[@]}"; do same "$mode" "$file"; done
done

echo "small inputs: $(ls "$small" | wc -l) files, $small_runs runs of each program"
echo "large inputs: $(ls "$work/large" | wc -l) files of about $megabytes MB, $((compared - small_runs)) runs of each program"
echo "modes: ${#modes[@]}, each on the file and on standard input"
echo "compared: $compared, differing: $differ"
for key in "${!differing[@]}"; do echo "  ${differing[$key]}	$key"; done | sort -k2
[ $differ = 0 ]
