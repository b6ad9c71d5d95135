#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs with MinGW and runs every Windows test
# under Wine, in a fresh Wine prefix inside the build folder, headless on Xvfb.
#   scripts/test-windows.sh            build into build-win, test
#   VORNELIK_WIN_BUILD=dir scripts/test-windows.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNELIK_WIN_BUILD:-$root/build-win}

"$root/scripts/setup.sh" windows

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORNELIK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# Wine takes the system's ANSI code page from the locale: ru_RU gives 1251,
# which the program's letter table presumes. Build the locale privately when
# the machine lacks it, so nothing outside the build folder changes.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  if [ ! -e "$build/locale/ru_RU.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$build/locale"
    localedef -i ru_RU -f UTF-8 "$build/locale/ru_RU.UTF-8"
  fi
  export LOCPATH="$build/locale"
fi
# Given to Wine's processes only: this shell's own locale may not know it.
in_russian=(env LC_ALL=ru_RU.UTF-8)

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

dpi_prefix="$build/wineprefix-120dpi"
cleanup() {
  wineserver -k 2>/dev/null || true
  WINEPREFIX="$dpi_prefix" wineserver -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number.
rm -f "$build/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$build/xvfb.display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$build/xvfb.display" ] && break
  sleep 0.1
done
[ -s "$build/xvfb.display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$build/xvfb.display")"

rm -rf "$WINEPREFIX"
"${in_russian[@]}" wineboot -i >/dev/null 2>&1
# Without a window manager on Xvfb, Wine waits two seconds on every hidden
# window for one to answer; unmanaged windows need no answer.
"${in_russian[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Debian's Wine finds its own TrueType fonts (fonts-wine: Tahoma, Marlett for
# the caption buttons) only in the prefix's Fonts folder; without them the
# form would be measured in a substitute.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -w
# A copy of the prefix whose screen has 120 dots per inch, for the window tests once more.
rm -rf "$dpi_prefix"
cp -a "$WINEPREFIX" "$dpi_prefix"
WINEPREFIX="$dpi_prefix" "${in_russian[@]}" \
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
WINEPREFIX="$dpi_prefix" wineserver -w

# One test at a time: the window tests share the desktop's focus.
"${in_russian[@]}" ctest --test-dir "$build" --output-on-failure
