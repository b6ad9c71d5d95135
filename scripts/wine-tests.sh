#!/usr/bin/env bash
# Runs one Windows build's tests under Wine on the display in $DISPLAY: makes
# its two fresh prefixes (96 and 120 dots per inch), keeps a Wine server and
# Wine's services alive in each for the whole run, so that no test pays their
# start-up, runs ctest one test at a time (the window tests share the desktop's
# focus), and stops the servers. scripts/test-windows.sh runs it, for the 32-bit
# build inside scripts/emulate-i386.sh where the machine needs qemu for it.
#   scripts/wine-tests.sh win32|win64 BUILD_DIR [CTEST_OPTIONS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/windows.sh"
[ $# -ge 2 ] || { echo "usage: $0 win32|win64 BUILD_DIR [CTEST_OPTIONS...]" >&2; exit 2; }
build=$1 dir=$(cd "$2" && pwd)
shift 2

use_wine "$build" "$dir/wineprefix"
prefixes=("$WINEPREFIX" "$dir/wineprefix-120dpi")
cleanup() {
  for prefix in "${prefixes[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
}
trap cleanup EXIT

started=$SECONDS
make_wine_prefix
# Without a window manager on Xvfb, Wine waits two seconds on every hidden
# window for one to answer; unmanaged windows need no answer.
"${in_russian[@]}" "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
# A copy of the prefix whose screen has 120 dots per inch, for the window tests
# once more; only when they are among the tests chosen (under emulation each
# Wine start costs a minute, and the quick set has none of them).
chosen=$(ctest --test-dir "$dir" -N "$@")
if grep -q '_120dpi$' <<<"$chosen"; then
  rm -rf "${prefixes[1]}"
  cp -a "$WINEPREFIX" "${prefixes[1]}"
  WINEPREFIX=${prefixes[1]} "${in_russian[@]}" \
    "$WINELOADER" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
  WINEPREFIX=${prefixes[1]} wineserver -w
else
  prefixes=("$WINEPREFIX")
fi
echo "== $build: Wine prefixes made in $((SECONDS - started)) s"

for prefix in "${prefixes[@]}"; do
  WINEPREFIX=$prefix wineserver -p
  # The first program a server runs starts Wine's services, which then live as
  # long as the server and hold on to the outputs they were given: given none,
  # they keep no test's output open after the test has ended.
  WINEPREFIX=$prefix "${in_russian[@]}" "$WINELOADER" wineboot </dev/null >/dev/null 2>&1
done

echo "== $build: the Windows tests under $WINELOADER${VORNELIK_I386_EMULATED:+, run by $VORNELIK_I386_EMULATED}"
started=$SECONDS
status=0
"${in_russian[@]}" ctest --test-dir "$dir" --output-on-failure "$@" || status=$?
# What Wine still runs says whether a failed test left a helper behind.
[ $status -eq 0 ] || ps -eo pid,etime,args | grep -i '[.]exe' || true
echo "== $build: the Windows tests took $((SECONDS - started)) s"
exit $status
