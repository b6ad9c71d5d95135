#!/usr/bin/env bash
# The offline page end to end: assembled from web/ with the committed module,
# opened from disk and from a static server in headless Chromium (Debian's,
# driven by playwright-core), every result held to the native vornelik-encode.
# Takes the native program VORNELIK_NATIVE_ENCODE names, or builds build-test's
# (or build-wasm-native's where there is no build-test).
#   scripts/test-page.sh          screenshots in build-page/test/*.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-page
"$root/scripts/setup.sh" linux wasm

native=${VORNELIK_NATIVE_ENCODE:-}
if [ -z "$native" ]; then
  # build-test's when scripts/test.sh has made it, else the WebAssembly
  # tests' own; built again either way, so that it is these sources'.
  native_build=$root/build-wasm-native
  [ -f "$root/build-test/CMakeCache.txt" ] && native_build=$root/build-test
  [ -f "$native_build/CMakeCache.txt" ] ||
    cmake -S "$root" -B "$native_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNELIK_WERROR=ON \
      -DVORNELIK_TESTS=ON -DVORNELIK_BENCH=OFF >/dev/null
  cmake --build "$native_build" -j"$(nproc)" --target vornelik-encode
  native=$native_build/cli/vornelik-encode
fi

node "$root/web/assemble.mjs" "$out/vornelik.html"
echo "== $out/vornelik.html, $(stat -c %s "$out/vornelik.html") bytes; held to $native"
(cd "$root/tests/page" && npm ci --no-audit --no-fund --loglevel=error)
node "$root/tests/page/e2e.mjs" "$out/vornelik.html" "$native" "$out/test"
