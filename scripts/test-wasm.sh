#!/usr/bin/env bash
# The WebAssembly build and its tests, from a clean state: installs emscripten,
# builds the native vornelik-encode that the module's tests are held to and
# the command-line tests that drive the module's host as they drive it (or
# takes the ones VORNELIK_NATIVE_ENCODE and VORNELIK_NATIVE_CLI_TEST name),
# builds the module in build-wasm, and runs its tests.
#   scripts/test-wasm.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" linux wasm
jobs=$(nproc)

native=${VORNELIK_NATIVE_ENCODE:-}
cli_test=${VORNELIK_NATIVE_CLI_TEST:-}
if [ -z "$native" ] || [ -z "$cli_test" ]; then
  cmake -S "$root" -B "$root/build-wasm-native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNELIK_WERROR=ON \
    -DVORNELIK_TESTS=ON -DVORNELIK_BENCH=OFF >/dev/null
  cmake --build "$root/build-wasm-native" -j"$jobs" --target vornelik-encode cli_test
  native=$root/build-wasm-native/cli/vornelik-encode
  cli_test=$root/build-wasm-native/tests/cli/cli_test
fi

# Debian's emcc runs JavaScript that needs Debian's Node packages.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$root/build-wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNELIK_WERROR=ON \
  -DVORNELIK_NATIVE_ENCODE="$native" -DVORNELIK_NATIVE_CLI_TEST="$cli_test" >/dev/null
python3 "$root/scripts/check-layering.py" "$root/build-wasm/layering.txt"
cmake --build "$root/build-wasm" -j"$jobs"
# The conformance suites find their client library through their own NODE_PATH.
unset NODE_PATH
ctest --test-dir "$root/build-wasm" --output-on-failure -j"$jobs"
