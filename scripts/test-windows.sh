#!/usr/bin/env bash
# Cross-builds the 32-bit and 64-bit Windows programs with MinGW, warnings as
# errors, and runs every Windows test under Wine, in fresh Wine prefixes inside
# the build folders, headless on Xvfb. The 64-bit tests run on every machine.
# The 32-bit ones run natively where the machine executes 32-bit programs, else
# under qemu (scripts/emulate-i386.sh), else (an older kernel, user namespaces
# turned off) the 32-bit programs are checked without running them (PE32, GUI or
# console subsystem, imports, resources) and one line says why.
# Emulated, every Wine program takes about a minute to start, so by default the
# 32-bit run is the tests labelled quick: the window opens, converts by its
# button and closes with status 0, the filter converts files, the server
# answers initialize, hovers and shutdown. VORNELIK_WIN32_FULL=1 runs them all.
#   scripts/test-windows.sh                     build-win/win32 and build-win/win64
#   VORNELIK_WIN_BUILD=dir scripts/test-windows.sh
#   VORNELIK_WIN32=run|emulate|skip scripts/test-windows.sh   take that way whatever the machine
#   VORNELIK_WIN32_FULL=1 scripts/test-windows.sh   every 32-bit test, emulated too (hours)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORNELIK_WIN_BUILD:-$root/build-win}
source "$root/scripts/windows.sh"

"$root/scripts/setup.sh" windows
probe_win32

# Emulation makes every wait of the 32-bit tests this many times longer.
declare -A slowdown=([win32]=1 [win64]=1)
[ "$win32_way" = emulate ] && slowdown[win32]=30
for build in "${windows_builds[@]}"; do
  windows_configure "$build" "$out/$build" -DVORNELIK_WERROR=ON -DVORNELIK_TEST_SLOWDOWN="${slowdown[$build]}"
  cmake --build "$out/$build" -j"$(nproc)"
done

cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_xvfb() {
  # Xvfb picks a free display itself and writes its number.
  rm -f "$out/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/xvfb.display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$out/xvfb.display" ] && break
    sleep 0.1
  done
  [ -s "$out/xvfb.display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$out/xvfb.display")"
}

russian_locale "$out"
start_xvfb
"$root/scripts/wine-tests.sh" win64 "$out/win64"
started=$SECONDS
case "$win32_way" in
  run) "$root/scripts/wine-tests.sh" win32 "$out/win32" ;;
  emulate)
    if [ -n "${VORNELIK_WIN32_FULL:-}" ]; then
      "$root/scripts/emulate-i386.sh" "$root/scripts/wine-tests.sh" win32 "$out/win32"
    else
      echo "== win32 emulated: the quick tests (VORNELIK_WIN32_FULL=1 $0 runs them all)"
      "$root/scripts/emulate-i386.sh" "$root/scripts/wine-tests.sh" win32 "$out/win32" -L quick
    fi ;;
  skip)
    echo "== win32: the executables inspected without running them"
    ctest --test-dir "$out/win32" --output-on-failure -L inspect
    echo "32-bit Windows tests skipped: $win32_why; the 32-bit programs were built and inspected only." ;;
esac
echo "== win32 ($win32_way): $((SECONDS - started)) s"
