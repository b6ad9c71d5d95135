#!/usr/bin/env bash
# Sets up a fresh machine, builds, and starts the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" linux
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target vornelik vornelik-encode
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on (DISPLAY is not set); try: xvfb-run $0" >&2
  exit 1
fi
exec "$root/build/app/vornelik"
