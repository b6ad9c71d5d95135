#!/usr/bin/env bash
# Times vornelik-encode against iconv on a large UTF-8 corpus and reports
# the speed ratio and the filter's peak memory.
# Usage: bench/encoder/filter_vs_iconv.sh [MEGABYTES] [BUILD_DIR]
#   MEGABYTES  size of the corpus in windows-1251 before it is made UTF-8 (default 256)
#   BUILD_DIR  an optimised build to use or make (default build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
megabytes=${1:-256}
build=${2:-$root/build-bench}

command -v iconv >/dev/null || { echo "missing iconv: run scripts/setup.sh" >&2; exit 1; }
source "$root/bench/timing.sh"
bench_build "$build" vornelik-encode make_corpus
filter=$build/cli/vornelik-encode

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus.utf8
"$build/bench/encoder/make_corpus" "$megabytes" utf-8 >"$corpus"
bytes=$(stat -c %s "$corpus")

# Each reads the file by name: iconv is faster so than from a pipe.
read -r iconv_seconds iconv_kb < <(best "$corpus" iconv -f UTF-8 -t CP1251)
# The encoding is given: judging it is timed by auto_vs_explicit.sh.
read -r filter_seconds filter_kb < <(best "$corpus" "$filter" --from utf-8)

# The filter must agree with iconv on the text itself: decoding its output
# back to windows-1251 gives iconv's result.
if ! cmp -s <(iconv -f UTF-8 -t CP1251 "$corpus") <("$filter" "$corpus" | "$filter" --decode --to cp1251); then
  echo "WARNING: decoding the filter's output does not give iconv's conversion" >&2
fi

awk -v bytes="$bytes" -v is="$iconv_seconds" -v ik="$iconv_kb" -v fs="$filter_seconds" -v fk="$filter_kb" 'BEGIN {
  mb = bytes / 1e6
  printf "corpus: %.0f MB of UTF-8\n", mb
  printf "iconv -f UTF-8 -t CP1251:  %6.2f s  %7.1f MB/s  peak %6.1f MB\n", is, mb / is, ik / 1024
  printf "vornelik-encode:           %6.2f s  %7.1f MB/s  peak %6.1f MB\n", fs, mb / fs, fk / 1024
  printf "vornelik-encode is %.2f times as fast as iconv (bar: at least 5); peak %.1f MB (bar: under 32)\n", is / fs, fk / 1024
}'
