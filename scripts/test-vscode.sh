#!/usr/bin/env bash
# The VS Code extension end to end: its .vsix installed into a real VS Code
# (code-server, installed once per machine by scripts/code-server.sh), bound to
# 127.0.0.1 only and driven by headless Chromium through playwright-core, once
# on the native server, once on the WebAssembly one, and once as VS Code for
# the Web runs it (the browser side in the browser's worker extension host, the
# WebAssembly server in a worker). The Windows servers and the WebAssembly
# module inside are checked to be the files their tests ran.
#   scripts/test-vscode.sh        screenshots in build-vscode/screenshots/{native,wasm,web}
#   VORNELIK_VSCODE_PASSES=web    only the passes named (native, wasm, web; comma-separated)
#   VORNELIK_WIN_BUILD=dir        where the Windows builds are (default build-win)
#   VORNELIK_WASM_BUILD=dir       where the WebAssembly build is (default build-wasm)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-vscode
win_out=${VORNELIK_WIN_BUILD:-$root/build-win}
wasm_out=${VORNELIK_WASM_BUILD:-$root/build-wasm}

"$root/scripts/setup.sh" linux editor
code_server=$("$root/scripts/code-server.sh")
vsix=$("$root/scripts/vsix.sh" "$out")

declare -A windows_build=([win32-x64]=win64 [win32-ia32]=win32)
for folder in "${!windows_build[@]}"; do
  tested=$win_out/${windows_build[$folder]}/cli/vornelik-encode.exe
  inside=$(unzip -p "$vsix" "extension/server/$folder/vornelik-encode.exe" | sha256sum)
  [ "${inside%% *}" = "$(sha256sum <"$tested" | cut -d' ' -f1)" ] ||
    { echo "the .vsix's $folder server is not $tested" >&2; exit 1; }
done
echo "== the .vsix's Windows servers are the files of $win_out/win64 and win32"
for file in "$wasm_out"/wasm/package/lib/*.js "$wasm_out/wasm/package/bin/vornelik-encode"; do
  inside=$(unzip -p "$vsix" "extension/server/wasm/${file#"$wasm_out/wasm/package/"}" | sha256sum)
  [ "${inside%% *}" = "$(sha256sum <"$file" | cut -d' ' -f1)" ] ||
    { echo "the .vsix's WebAssembly server has not $file" >&2; exit 1; }
done
echo "== the .vsix's WebAssembly server is the module and host of $wasm_out"

(cd "$root/tests/vscode" && npm ci --no-audit --no-fund --loglevel=error)
echo "== code-server $(node -p 'require(process.argv[1]).version' "$(dirname "$code_server")/../code-server/package.json"), $(basename "$vsix"), headless Chromium"
node "$root/tests/vscode/e2e.mjs" "$code_server" "$vsix" "$root/build-server/cli/vornelik-encode" "$out"
