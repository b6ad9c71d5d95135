#!/usr/bin/env bash
# Times the Lua mode on a generated script against the text mode on the same
# bytes and against the Lua compiler's own parse, and shows that peak memory
# does not grow with the script.
# Usage: bench/luasource/lua_vs_text.sh [MEGABYTES] [BUILD_DIR]
#   MEGABYTES  size of the script (default 64)
#   BUILD_DIR  an optimised build to use or make (default build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
megabytes=${1:-64}
build=${2:-$root/build-bench}

command -v luac5.4 >/dev/null || { echo "missing luac5.4: run scripts/setup.sh" >&2; exit 1; }
source "$root/bench/timing.sh"
bench_build "$build" vornelik-encode make_lua_script
filter=$build/cli/vornelik-encode

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/script.lua
small=$work/small.lua
"$build/bench/luasource/make_lua_script" "$megabytes" >"$script"
"$build/bench/luasource/make_lua_script" $((megabytes / 4 > 0 ? megabytes / 4 : 1)) >"$small"
bytes=$(stat -c %s "$script")
small_bytes=$(stat -c %s "$small")

# The result must still be the script Lua compiled before.
"$filter" --lua "$script" >"$work/encoded.lua"
luac5.4 -s -o "$work/after.luac" "$work/encoded.lua"
cmp -s <(iconv -f UTF-8 -t CP1251 "$script" | luac5.4 -s -o - -) "$work/after.luac" ||
  echo "WARNING: the encoded script does not compile to the windows-1251 script's bytecode" >&2

# The encoding is given: judging it is timed by bench/encoder/auto_vs_explicit.sh.
read -r text_seconds text_kb < <(best "$script" "$filter" --from utf-8)
read -r lua_seconds lua_kb < <(best "$script" "$filter" --lua --from utf-8)
read -r check_seconds check_kb < <(best "$work/encoded.lua" "$filter" --lua --check --from utf-8)
read -r luac_seconds luac_kb < <(best "$work/encoded.lua" luac5.4 -p)
read -r small_seconds small_kb < <(best "$small" "$filter" --lua --from utf-8)

awk -v bytes="$bytes" -v small="$small_bytes" \
    -v ts="$text_seconds" -v tk="$text_kb" -v ls="$lua_seconds" -v lk="$lua_kb" \
    -v cs="$check_seconds" -v ck="$check_kb" -v ps="$luac_seconds" -v pk="$luac_kb" -v sk="$small_kb" 'BEGIN {
  mb = bytes / 1e6
  printf "script: %.0f MB of UTF-8 Lua\n", mb
  printf "vornelik-encode (text mode):  %6.2f s  %7.1f MB/s  peak %6.1f MB\n", ts, mb / ts, tk / 1024
  printf "vornelik-encode --lua:        %6.2f s  %7.1f MB/s  peak %6.1f MB\n", ls, mb / ls, lk / 1024
  printf "vornelik-encode --lua --check:%6.2f s  %7.1f MB/s  peak %6.1f MB\n", cs, mb / cs, ck / 1024
  printf "luac5.4 -p:                   %6.2f s  %7.1f MB/s  peak %6.1f MB\n", ps, mb / ps, pk / 1024
  printf "--lua runs at %.2f of the text mode'\''s throughput (bar: at least 0.5)\n", ts / ls
  printf "(--check and luac5.4 -p read the encoded script, which passes the check)\n"
  printf "--lua --check is %.2f times as fast as luac5.4 -p (bar: at least 1)\n", ps / cs
  printf "peak memory of --lua: %.1f MB on %.0f MB, %.1f MB on %.0f MB (bar: the same)\n", sk / 1024, small / 1e6, lk / 1024, mb
}'
