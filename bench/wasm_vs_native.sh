#!/usr/bin/env bash
# The WebAssembly build's host against the native program, side by side in one
# run: 100 MB of windows-1251 and of UTF-8 text through the text filter and a
# 16 MB script through --lua and --lua --check (best of three), start-up
# (--version, best of ten), 300 MiB from standard input with the host's peak
# memory (Node's own included), and the module's size.
#   bench/wasm_vs_native.sh [NATIVE [HOST]]
# NATIVE defaults to build/cli/vornelik-encode, HOST to the package in build-wasm.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
. "$root/bench/timing.sh"
native=${1:-$root/build/cli/vornelik-encode}
host=${2:-$root/build-wasm/wasm/package/bin/vornelik-encode}
node=$(command -v node)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prose as users write it: Russian words, punctuation, Latin names, digits.
line='Съешь же ещё этих мягких французских булок, да выпей чаю (Lua 5.4, "ok" = 42).'
# About BYTES of whole lines (yes ends on the closed pipe).
line_bytes=$(printf '%s\n' "$line" | wc -c)
repeat() { (yes "$line" || true) | head -n $(($1 / line_bytes)); }
repeat $((100 * 1000 * 1000)) >"$work/utf8.txt"
repeat $((170 * 1000 * 1000)) | iconv -f utf-8 -t cp1251 >"$work/cp1251.txt"
repeat $((300 * 1024 * 1024)) >"$work/big.txt"
# A script as users write them: strings to escape, comments, code between.
script_line="local greeting = 'Съешь же ещё этих мягких булок' -- приветствие, \"как есть\""
script_bytes=$(printf '%s\n' "$script_line" | wc -c)
(yes "$script_line" || true) | head -n $((16 * 1000 * 1000 / script_bytes)) >"$work/script.lua"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-28s %10s %10s %7s\n' "case" "native s" "wasm s" "ratio"
for text in cp1251 utf8; do
  read -r n _ < <(best "$work/$text.txt" "$native")
  read -r w _ < <(best "$work/$text.txt" "$node" "$host")
  printf '%-28s %10s %10s %7s\n' "100 MB $text" "$n" "$w" "$(ratio "$w" "$n")"
done

# A check that finds something ends with status 1, which is its success here.
# shellcheck disable=SC2016 # expanded by the shell it starts
tolerant=(sh -c '"$@" || [ $? -eq 1 ]' found)
for mode in "--lua" "--lua --check"; do
  # shellcheck disable=SC2086 # the mode is two words where it is two options
  read -r n _ < <(best "$work/script.lua" "${tolerant[@]}" "$native" $mode)
  # shellcheck disable=SC2086
  read -r w _ < <(best "$work/script.lua" "${tolerant[@]}" "$node" "$host" $mode)
  printf '%-28s %10s %10s %7s\n' "16 MB script $mode" "$n" "$w" "$(ratio "$w" "$n")"
done

# Start-up: the best of ten, in milliseconds.
startup() {
  local best=""
  for _ in $(seq 10); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
printf '%-28s %10s %10s\n' "--version (ms)" "$(startup "$native" --version)" "$(startup "$node" "$host" --version)"
printf '%-28s %10s %10s\n' "node -e '' (ms)" "" "$(startup "$node" -e '')"

# 300 MiB from standard input, as a pipeline runs it.
peak() { /usr/bin/time -f %M "$@" <"$work/big.txt" 2>&1 >/dev/null | tail -1; }
printf '%-28s %10s %10s\n' "300 MiB stdin, peak RSS KB" "$(peak "$native")" "$(peak "$node" "$host")"

module=$(dirname "$host")/../lib/vornelik-module.js
printf '%-28s %10s\n' "module .js bytes" "$(stat -c %s "$module")"
printf '%-28s %10s\n' "module .js gzip bytes" "$(gzip -9c "$module" | wc -c)"
# The WebAssembly itself, as the .js carries it in base64.
printf '%-28s %10s\n' "module .wasm bytes" "$("$node" -e "
  const text = require('fs').readFileSync(process.argv[1], 'utf8');
  console.log(Buffer.from(text.match(/base64,([A-Za-z0-9+\/=]+)/)[1], 'base64').length);" "$module")"
