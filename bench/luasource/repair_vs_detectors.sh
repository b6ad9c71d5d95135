#!/usr/bin/env bash
# Scores --repair against the charset detectors that users reach for, in one run on the same broken
# scripts: each clean script of the Lua tests, the fuzz seeds and a few real-world-like ones, broken
# as editors break them (lines mixed from UTF-8 and windows-1251; UTF-8 read as windows-1251 and
# saved once, twice, three times), and the share that each brings back byte for byte. A detector
# names one encoding for the whole file, and iconv converts from it to the encoding asked for.
# Usage: bench/luasource/repair_vs_detectors.sh [BUILD_DIR]   (default build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}

for tool in uchardet enca iconv; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
source "$root/bench/timing.sh"
bench_build "$build" vornelik-encode break_scripts
filter=$build/cli/vornelik-encode

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/luasource/break_scripts" "$root/fuzz/corpus/lua_source" "$work"

# detected FILE TOOL: the iconv name of the encoding TOOL names for FILE, or nothing.
detected() {
  local name
  case $2 in
    uchardet) name=$(uchardet "$1" 2>/dev/null || true) ;;
    enca) name=$(enca -L russian -i "$1" 2>/dev/null || true) ;;
  esac
  case $name in
    ''|unknown|'???') ;;
    ASCII|us-ascii) echo UTF-8 ;;
    *) echo "$name" ;;
  esac
}

# converted FILE TOOL TO: whether TOOL's encoding, through iconv, gives FILE.expected.
converted() {
  local from
  from=$(detected "$1" "$2")
  [ -n "$from" ] || return 1
  iconv -f "$from" -t "$3" "$1" 2>/dev/null | cmp -s - "${1%.lua}.expected"
}

declare -A total=() repair=() uchardet=() enca=() best=()
# Generated scripts and fuzz seeds hold many one-sign strings (« alone, a
# no-break space, ß) that read both ways; the written scripts are scored apart.
while read -r id shape to name; do
  case $name in
    generated*|seed*) source=generated ;;
    *) source=written ;;
  esac
  key="$source: $shape to $to"
  total[$key]=$(( ${total[$key]:-0} + 1 ))
  file=$work/$id.lua
  if "$filter" --repair --lua --to "$to" "$file" 2>/dev/null | cmp -s - "$work/$id.expected"; then
    repair[$key]=$(( ${repair[$key]:-0} + 1 ))
  fi
  u=0; e=0
  converted "$file" uchardet "$to" && u=1
  converted "$file" enca "$to" && e=1
  uchardet[$key]=$(( ${uchardet[$key]:-0} + u ))
  enca[$key]=$(( ${enca[$key]:-0} + e ))
  best[$key]=$(( ${best[$key]:-0} + (u | e) ))
done <"$work/cases.txt"

share() { awk -v n="$1" -v d="$2" 'BEGIN { printf "%5.1f%% (%d of %d)", d ? 100 * n / d : 0, n, d }'; }
printf '%-34s %-24s %-24s %-24s %s\n' "broken scripts" "vornelik --repair" "uchardet + iconv" "enca + iconv" "best detector"
all=0; all_repair=0; all_best=0
for key in "written: double to UTF-8" "written: mixed to UTF-8" "written: mixed to CP1251" \
           "generated: double to UTF-8" "generated: mixed to UTF-8" "generated: mixed to CP1251"; do
  n=${total[$key]:-0}
  printf '%-34s %-24s %-24s %-24s %s\n' "$key" "$(share "${repair[$key]:-0}" "$n")" "$(share "${uchardet[$key]:-0}" "$n")" \
    "$(share "${enca[$key]:-0}" "$n")" "$(share "${best[$key]:-0}" "$n")"
  all=$((all + n)); all_repair=$((all_repair + ${repair[$key]:-0})); all_best=$((all_best + ${best[$key]:-0}))
done
printf '%-34s %-24s %-24s %-24s %s\n' "all" "$(share "$all_repair" "$all")" "" "" "$(share "$all_best" "$all")"
