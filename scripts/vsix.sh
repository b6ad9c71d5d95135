#!/usr/bin/env bash
# Packs the VS Code extension into a .vsix holding three servers: a Linux one
# with the C++ runtime linked in (it runs on other distributions and needs no
# Qt), and the vornelik-encode.exe of both Windows builds as they stand, so
# that after scripts/test-windows.sh the files inside are the ones it ran.
#   scripts/vsix.sh OUT_DIR    writes OUT_DIR/vornelik-<version>.vsix and prints its path
#   VORNELIK_WIN_BUILD=dir     where the Windows builds are (default build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
out_dir=$1
win_out=${VORNELIK_WIN_BUILD:-$root/build-win}
build=$root/build-server
stage=$root/build-vsix/vornelik
source "$root/scripts/windows.sh"

"$root/scripts/setup.sh" linux windows editor >&2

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

rm -rf "$stage"
mkdir -p "$stage"
tar -C "$root/editors/vscode" --exclude=./node_modules --exclude=./out --exclude=./server -cf - . | tar -C "$stage" -xf -
cp "$root/LICENSE" "$stage/LICENSE"
install -D -m 755 "$build/cli/vornelik-encode" "$stage/server/linux-x64/vornelik-encode"
install -D -m 644 "$win_out/win64/cli/vornelik-encode.exe" "$stage/server/win32-x64/vornelik-encode.exe"
install -D -m 644 "$win_out/win32/cli/vornelik-encode.exe" "$stage/server/win32-ia32/vornelik-encode.exe"
strip "$stage/server/linux-x64/vornelik-encode"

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
  npm run -s bundle >&2  # one file with the client library in it, so the .vsix needs no node_modules
  npx --no-install vsce package --no-dependencies --allow-missing-repository \
    -o "vornelik-$version.vsix" >&2
) || exit 1
mkdir -p "$out_dir"
cp "$stage/vornelik-$version.vsix" "$out_dir/"
echo "$(cd "$out_dir" && pwd)/vornelik-$version.vsix"
