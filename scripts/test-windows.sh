#!/usr/bin/env bash
# Cross-builds the 32-bit and 64-bit Windows programs with MinGW, warnings as
# errors, and runs every Windows test under Wine, in fresh Wine prefixes inside
# the build folders, headless on Xvfb. The 64-bit tests run on every machine;
# the 32-bit ones wherever the machine can execute 32-bit programs. Where it
# cannot, the 32-bit programs are checked without running them (PE32, GUI or
# console subsystem, imports, resources) and one line says the tests were skipped.
#   scripts/test-windows.sh                     build-win/win32 and build-win/win64
#   VORNELIK_WIN_BUILD=dir scripts/test-windows.sh
#   VORNELIK_WIN32=run|skip scripts/test-windows.sh   take that path whatever the machine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORNELIK_WIN_BUILD:-$root/build-win}
source "$root/scripts/windows.sh"

"$root/scripts/setup.sh" windows
probe_win32

for build in "${windows_builds[@]}"; do
  windows_configure "$build" "$out/$build" -DVORNELIK_WERROR=ON
  cmake --build "$out/$build" -j"$(nproc)"
done

prefixes=()
cleanup() {
  for prefix in "${prefixes[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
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

run_tests() {  # win32|win64
  local build=$1 dir=$out/$1
  use_wine "$build" "$dir/wineprefix"
  prefixes+=("$WINEPREFIX" "$dir/wineprefix-120dpi")
  make_wine_prefix
  # Without a window manager on Xvfb, Wine waits two seconds on every hidden
  # window for one to answer; unmanaged windows need no answer.
  "${in_russian[@]}" "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  # A copy of the prefix whose screen has 120 dots per inch, for the window tests once more.
  rm -rf "$dir/wineprefix-120dpi"
  cp -a "$WINEPREFIX" "$dir/wineprefix-120dpi"
  WINEPREFIX="$dir/wineprefix-120dpi" "${in_russian[@]}" \
    "$WINELOADER" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
  WINEPREFIX="$dir/wineprefix-120dpi" wineserver -w
  # One test at a time: the window tests share the desktop's focus.
  echo "== $build: the Windows tests under $WINELOADER"
  "${in_russian[@]}" ctest --test-dir "$dir" --output-on-failure
}

russian_locale "$out"
start_xvfb
run_tests win64
if [ "$win32_runs" = yes ]; then
  run_tests win32
else
  echo "== win32: the executables inspected without running them"
  ctest --test-dir "$out/win32" --output-on-failure -L inspect
  echo "32-bit Windows tests skipped: $win32_why; the 32-bit programs were built and inspected only."
fi
