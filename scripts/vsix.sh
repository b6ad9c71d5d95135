#!/usr/bin/env bash
# Packs the VS Code extension into a .vsix holding four servers: a Linux one
# with the C++ runtime linked in (it runs on other distributions and needs no
# Qt), the vornelik-encode.exe of both Windows builds, and the WebAssembly
# module with its Node host for every other system, each as its build stands,
# so that after scripts/test-windows.sh and scripts/test-wasm.sh the files
# inside are the ones they ran.
#   scripts/vsix.sh OUT_DIR    writes OUT_DIR/vornelik-<version>.vsix and prints its path
#   VORNELIK_WIN_BUILD=dir     where the Windows builds are (default build-win)
#   VORNELIK_WASM_BUILD=dir    where the WebAssembly build is (default build-wasm)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
out_dir=$1
win_out=${VORNELIK_WIN_BUILD:-$root/build-win}
wasm_out=${VORNELIK_WASM_BUILD:-$root/build-wasm}
build=$root/build-server
stage=$root/build-vsix/vornelik
source "$root/scripts/windows.sh"

"$root/scripts/setup.sh" linux windows wasm editor >&2

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNELIK_WERROR=ON \
  -DVORNELIK_PORTABLE=ON -DVORNELIK_TESTS=OFF -DVORNELIK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vornelik-encode >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
# The C++ runtime is inside; what is left to find on the user's system is C's.
if objdump -p "$build/cli/vornelik-encode" | grep -E 'NEEDED +lib(stdc\+\+|gcc_s)' >&2; then
  echo "the Linux server still needs the C++ runtime of this system" >&2; exit 1
fi

# Brought up to date, which changes nothing just after the Windows tests.
for windows in "${windows_builds[@]}"; do
  [ -f "$win_out/$windows/CMakeCache.txt" ] || windows_configure "$windows" "$win_out/$windows"
  cmake --build "$win_out/$windows" -j"$(nproc)" --target vornelik-encode >&2
done
# Debian's emcc runs JavaScript that needs Debian's Node packages. A build
# folder scripts/test-wasm.sh made keeps the options it gave.
(
  export NODE_PATH=/usr/share/nodejs
  [ -f "$wasm_out/CMakeCache.txt" ] ||
    emcmake cmake -S "$root" -B "$wasm_out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNELIK_WERROR=ON >/dev/null
  cmake --build "$wasm_out" -j"$(nproc)" --target vornelik-module >&2
)
wasm_package=$wasm_out/wasm/package

rm -rf "$stage"
mkdir -p "$stage"
tar -C "$root/editors/vscode" --exclude=./node_modules --exclude=./out --exclude=./server -cf - . | tar -C "$stage" -xf -
cp "$root/LICENSE" "$stage/LICENSE"
install -D -m 755 "$build/cli/vornelik-encode" "$stage/server/linux-x64/vornelik-encode"
install -D -m 644 "$win_out/win64/cli/vornelik-encode.exe" "$stage/server/win32-x64/vornelik-encode.exe"
install -D -m 644 "$win_out/win32/cli/vornelik-encode.exe" "$stage/server/win32-ia32/vornelik-encode.exe"
strip "$stage/server/linux-x64/vornelik-encode"
# The newest glibc its symbols name: on a system with an older one (Ubuntu
# 22.04 has 2.35) the extension takes the WebAssembly server instead.
needs_glibc=$(objdump -T "$stage/server/linux-x64/vornelik-encode" | grep -o 'GLIBC_[0-9.]*' | sed 's/^GLIBC_//' | sort -uV | tail -n 1)
[ -n "$needs_glibc" ] || { echo "the Linux server names no glibc version" >&2; exit 1; }
echo "$needs_glibc" >"$stage/server/linux-x64/needs-glibc"
# The module and the host's files, as the npm package has them: the host
# started as a Node program finds the module beside its own files.
install -D -m 644 "$wasm_package/bin/vornelik-encode" "$stage/server/wasm/bin/vornelik-encode"
for file in "$wasm_package"/lib/*.js; do
  install -D -m 644 "$file" "$stage/server/wasm/lib/$(basename "$file")"
done
wasm_version=$(node "$stage/server/wasm/bin/vornelik-encode" --version)
[ "$wasm_version" = "vornelik-encode $version" ] ||
  { echo "the WebAssembly server says '$wasm_version', not version $version" >&2; exit 1; }

# A manifest's version has three numbers; the project's may have two.
semver=$version
[[ $semver =~ ^[0-9]+\.[0-9]+$ ]] && semver=$semver.0
(
  cd "$stage"
  node -e '
    const fs = require("fs");
    const manifest = JSON.parse(fs.readFileSync("package.json", "utf8"));
    manifest.version = process.argv[1];
    fs.writeFileSync("package.json", JSON.stringify(manifest, null, 2) + "\n");' "$semver"
  npm ci --no-audit --no-fund --loglevel=error >&2
  npm run -s check >&2
  npm test -s >&2  # the choice of server for every system, which this machine cannot be
  # One file with the client library in it, so the .vsix needs no node_modules, for VS Code's Node
  # and for a browser; and the browser's server worker, one file made from server/wasm/lib above.
  npm run -s bundle >&2
  npx --no-install vsce package --no-dependencies --allow-missing-repository \
    -o "vornelik-$version.vsix" >&2
) || exit 1
mkdir -p "$out_dir"
cp "$stage/vornelik-$version.vsix" "$out_dir/"
echo "$(cd "$out_dir" && pwd)/vornelik-$version.vsix"
