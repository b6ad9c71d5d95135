#!/usr/bin/env bash
# Cross-builds the 32-bit and 64-bit Windows programs and puts each build's
# vornelik.exe and vornelik-encode.exe, with the licence, in a folder and a zip of it; --run then
# starts the window under Wine with the Russian code page, from the 32-bit
# build where this machine can run it and from the 64-bit one elsewhere.
#   scripts/build-windows.sh          build-win/dist/vornelik-win32{,.zip} and vornelik-win64{,.zip}
#   scripts/build-windows.sh --run    the same, then: wine vornelik.exe
#   VORNELIK_WIN32=run|emulate|skip   for --run: the 32-bit build only for run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORNELIK_WIN_BUILD:-$root/build-win}
case "${1:-}" in
  ""|--run) ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac
source "$root/scripts/windows.sh"

"$root/scripts/setup.sh" windows
dist="$out/dist"
rm -rf "$dist"
for build in "${windows_builds[@]}"; do
  windows_configure "$build" "$out/$build"
  cmake --build "$out/$build" -j"$(nproc)" --target vornelik vornelik-encode
  cmake --install "$out/$build" --prefix "$dist/stage" >/dev/null
  mv "$dist/stage/bin" "$dist/vornelik-$build"
  rm -rf "$dist/stage"
  cp "$root/LICENSE" "$dist/vornelik-$build/LICENSE.txt"  # .txt: Windows opens it
  (cd "$dist" && cmake -E tar cf "vornelik-$build.zip" --format=zip "vornelik-$build")
  echo "$dist/vornelik-$build.zip: $(ls "$dist/vornelik-$build" | tr '\n' ' ')"
done

[ "${1:-}" = --run ] || exit 0
probe_win32
if [ "$win32_way" = run ]; then build=win32; else build=win64; fi
russian_locale "$out"
use_wine "$build" "${WINEPREFIX:-$out/$build/wineprefix-run}"
[ -d "$WINEPREFIX/drive_c/windows/Fonts" ] || make_wine_prefix
exec "${in_russian[@]}" "$WINELOADER" "$dist/vornelik-$build/vornelik.exe"
