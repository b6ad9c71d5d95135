#!/usr/bin/env bash
# Sets up a fresh machine, builds with warnings as errors, and runs every test:
# the Linux build (window headless), then both Windows builds under Wine, then
# the WebAssembly build, then the offline page in Chromium, then the VS Code
# extension in a real VS Code with the servers those tests ran.
#   scripts/test.sh             everything
#   scripts/test.sh --sanitize  the Linux build only, with AddressSanitizer and UBSan
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}
case "$mode" in
  all|--sanitize) ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

if [ "$mode" = all ]; then
  "$root/scripts/setup.sh" linux windows editor
else
  "$root/scripts/setup.sh" linux
fi

run_linux() {  # build dir, extra cmake options...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DVORNELIK_WERROR=ON "$@" >/dev/null
  # Which library may include which needs no build: said before the long part
  # (ctest runs it again as the test layering).
  python3 "$root/scripts/check-layering.py" "$dir/layering.txt"
  cmake --build "$dir" -j"$(nproc)"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
}

if [ "$mode" = --sanitize ]; then
  # Qt and fontconfig keep caches for the life of the process; those are not our leaks.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_linux "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVORNELIK_SANITIZE=ON -DVORNELIK_BENCH=OFF
  exit 0
fi

run_linux "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/scripts/test-windows.sh"
"$root/scripts/test-wasm.sh"
"$root/scripts/test-page.sh"
"$root/scripts/test-vscode.sh"
