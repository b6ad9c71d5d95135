# Sourced by the timing scripts, with $root set: an optimised build, and the best
# of three wall-clock runs of a command.

# bench_build BUILD_DIR TARGET...: checks the tools, then configures BUILD_DIR
# (timings only mean something with optimisation on) and builds the targets.
bench_build() {
  local build=$1; shift
  for tool in /usr/bin/time cmake ninja; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
  done
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNELIK_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" --target "$@" -j2 >/dev/null
}

# best INPUT COMMAND... prints "SECONDS PEAK_KB" of the fastest run of COMMAND INPUT,
# its output thrown away; the clock gives the seconds (to the microsecond, where
# /usr/bin/time says hundredths), and /usr/bin/time -v the peak memory.
best() {
  local input=$1; shift
  local best_seconds="" best_kb="" report
  report=$(mktemp)
  for _ in 1 2 3; do
    local start end elapsed kb
    start=$(date +%s%N)
    /usr/bin/time -v "$@" "$input" >/dev/null 2>"$report" || { cat "$report" >&2; rm -f "$report"; return 1; }
    end=$(date +%s%N)
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
    if [ -z "$best_seconds" ] || awk -v a="$elapsed" -v b="$best_seconds" 'BEGIN { exit !(a < b) }'; then
      best_seconds=$elapsed
      best_kb=$kb
    fi
  done
  rm -f "$report"
  echo "$best_seconds $best_kb"
}
