#!/usr/bin/env bash
# Installs code-server (VS Code for the browser) once per machine into a cache
# folder outside the repository, and prints the path of its program. A later
# run finds it there and installs nothing.
#   scripts/code-server.sh            install if needed, print the program's path
#   VORNELIK_CACHE=dir                the cache folder (default ~/.cache/vornelik)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=4.99.4  # VS Code 1.99.3; later versions need Node 24
cache=${VORNELIK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornelik}
home=$cache/code-server-$version
program=$home/node_modules/.bin/code-server

if [ -x "$program" ]; then echo "$program"; exit 0; fi

"$root/scripts/setup.sh" editor
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo none)
[ "$node_major" = 20 ] || {
  echo "code-server $version needs Node 20; this machine's node is ${node_major}" >&2; exit 1; }

mkdir -p "$cache"
staging=$(mktemp -d "$cache/.code-server-XXXXXX")
trap 'rm -rf "$staging"' EXIT
mkdir -p "$staging/tmp" "$staging/tree"
# The ripgrep package's install step would download rg; it takes a cached
# archive first, so Debian's rg is put where it looks.
ripgrep_cache=$staging/tmp/vscode-ripgrep-cache-1.15.11
mkdir -p "$ripgrep_cache/rg-dir"
cp /usr/bin/rg "$ripgrep_cache/rg-dir/rg"
tar -C "$ripgrep_cache/rg-dir" -czf "$ripgrep_cache/ripgrep-v13.0.0-10-x86_64-unknown-linux-musl.tar.gz" rg

echo "== installing code-server $version into $home (a few minutes, once)" >&2
# Debian's Node headers, not downloaded ones; the native modules' install
# steps run npx without a prompt, and run as root.
(cd "$staging/tree" &&
  TMPDIR=$staging/tmp npm_config_nodedir=/usr npm_config_yes=true npm_config_unsafe_perm=true \
  npm install --no-save --no-audit --no-fund --loglevel=error "code-server@$version" >&2)
[ -x "$staging/tree/node_modules/.bin/code-server" ] || { echo "code-server did not install" >&2; exit 1; }
rm -rf "$home"
mv "$staging/tree" "$home"
echo "$program"
