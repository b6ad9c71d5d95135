#!/usr/bin/env bash
# Builds what users install, into dist/ at the repository's root:
#   dist/vornelik_<version>_amd64.deb                 the Debian package, by CPack from a Release build
#   dist/vornelik-win32.zip, dist/vornelik-win64.zip  the Windows programs (scripts/build-windows.sh)
#   dist/vornelik-<version>.vsix                      the VS Code extension with the three servers (scripts/vsix.sh)
#   dist/vornelik-<version>.tgz                       the npm package: the repository's root, packed by npm, once
#                                                     the module committed in it is what the sources build
#   dist/vornelik.html                                the offline page, with that module inside (web/assemble.mjs)
# and checks the package with lintian. Installs the Debian packages it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
dist=$root/dist
[ $# -eq 0 ] || { echo "usage: $0" >&2; exit 2; }

"$root/scripts/setup.sh" linux windows editor wasm

# The dates written into the package (its changelog entry, the manual pages'
# footers) are the last commit's, not the day it happened to be built.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --verify -q HEAD >/dev/null; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNELIK_WERROR=ON \
  -DVORNELIK_TESTS=OFF -DVORNELIK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/cpack" >/dev/null
debs=("$build"/cpack/vornelik_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "CPack made no single .deb: ${debs[*]}" >&2; exit 1; }

# As root lintian says it would rather not be; that is not about the package.
echo "== lintian $(basename "${debs[0]}")"
lintian_status=0
lintian_output=$(lintian --fail-on error,warning --tag-display-limit 0 "${debs[0]}" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$lintian_output" || true
[ $lintian_status -eq 0 ] || { echo "lintian found errors or warnings in the package" >&2; exit 1; }

"$root/scripts/build-windows.sh"
windows_dist=${VORNELIK_WIN_BUILD:-$root/build-win}/dist
vsix=$("$root/scripts/vsix.sh" "$root/build-vsix/dist")

# The module alone, as the WebAssembly build's test of it builds it; Debian's
# emcc runs JavaScript that needs Debian's Node packages.
wasm_build=$root/build-package-wasm
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$root" -B "$wasm_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVORNELIK_WERROR=ON -DVORNELIK_TESTS=OFF -DVORNELIK_BENCH=OFF >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build "$wasm_build" -j"$(nproc)" --target vornelik-module
cmp -s "$wasm_build/wasm/package/lib/vornelik-module.js" "$root/wasm/lib/vornelik-module.js" || {
  echo "wasm/lib/vornelik-module.js is not what the sources build:" \
    "cmake --build $wasm_build --target committed-module, and commit it" >&2
  exit 1
}
rm -rf "$wasm_build/npm" && mkdir -p "$wasm_build/npm"
npm pack --silent --pack-destination "$wasm_build/npm" "$root" >/dev/null
tarballs=("$wasm_build"/npm/vornelik-*.tgz)
[ ${#tarballs[@]} -eq 1 ] && [ -f "${tarballs[0]}" ] || { echo "npm pack made no single tarball: ${tarballs[*]}" >&2; exit 1; }

node "$root/web/assemble.mjs" "$wasm_build/page/vornelik.html"

rm -rf "$dist"
mkdir -p "$dist"
cp "${debs[0]}" "$windows_dist/vornelik-win32.zip" "$windows_dist/vornelik-win64.zip" "$vsix" "${tarballs[0]}" \
  "$wasm_build/page/vornelik.html" "$dist/"
echo "== $dist"
ls -l "$dist"
