#!/usr/bin/env bash
# The offline page's figures in headless Chromium (bench/page/page_bench.mjs):
# its size, opening to the first result, a 1 MB script escaped, and the page's
# timer gaps while a 10 MB script is escaped in its worker.
#   bench/page.sh [PAGE.html]     default: the page assembled from web/ into build-page/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${1:-}
if [ -z "$page" ]; then
  page=$root/build-page/vornelik.html
  node "$root/web/assemble.mjs" "$page"
fi
(cd "$root/tests/page" && npm ci --no-audit --no-fund --loglevel=error)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$root/bench/page/page_bench.mjs" "$page" "$work"
