#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs and puts vornelik.exe and
# vornelik-encode.exe in one folder and a zip of it; --run then starts the
# window under Wine with the Russian code page.
#   scripts/build-windows.sh          build-win/dist/vornelik/ and build-win/dist/vornelik-win32.zip
#   scripts/build-windows.sh --run    the same, then: wine vornelik.exe
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNELIK_WIN_BUILD:-$root/build-win}
case "${1:-}" in
  ""|--run) ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh" windows
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target vornelik vornelik-encode

dist="$build/dist"
rm -rf "$dist"
cmake --install "$build" --prefix "$dist/stage" >/dev/null
mv "$dist/stage/bin" "$dist/vornelik"
rm -rf "$dist/stage"
(cd "$dist" && cmake -E tar cf vornelik-win32.zip --format=zip vornelik)
echo "$dist/vornelik: $(ls "$dist/vornelik" | tr '\n' ' ')"
echo "$dist/vornelik-win32.zip"

[ "${1:-}" = --run ] || exit 0
# Wine takes the ANSI code page from the locale; ru_RU gives 1251.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  [ -e "$build/locale/ru_RU.UTF-8/LC_CTYPE" ] || localedef -i ru_RU -f UTF-8 "$build/locale/ru_RU.UTF-8"
  export LOCPATH="$build/locale"
fi
export WINEARCH=win32
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$build/wineprefix-run"
  if [ ! -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
    env LC_ALL=ru_RU.UTF-8 wineboot -i >/dev/null 2>&1
    # Debian's Wine finds its own Tahoma only in the prefix's Fonts folder.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
fi
exec env LC_ALL=ru_RU.UTF-8 wine "$dist/vornelik/vornelik.exe"
