#!/usr/bin/env bash
# The VS Code extension end to end: its .vsix installed into a real VS Code
# (code-server, installed once per machine by scripts/code-server.sh), bound to
# 127.0.0.1 only and driven by headless Chromium through playwright-core. The
# Windows servers inside are checked to be the files the Windows tests ran.
#   scripts/test-vscode.sh        screenshots in build-vscode/screenshots
#   VORNELIK_WIN_BUILD=dir        where the Windows builds are (default build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-vscode
win_out=${VORNELIK_WIN_BUILD:-$root/build-win}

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

(cd "$root/tests/vscode" && npm ci --no-audit --no-fund --loglevel=error)
echo "== code-server $(node -p 'require(process.argv[1]).version' "$(dirname "$code_server")/../code-server/package.json"), $(basename "$vsix"), headless Chromium"
node "$root/tests/vscode/e2e.mjs" "$code_server" "$vsix" "$root/build-server/cli/vornelik-encode" "$out"
