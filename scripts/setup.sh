#!/usr/bin/env bash
# Installs what the build needs from Debian. As root it installs; otherwise it
# prints the apt-get line to run and fails, so nothing half-builds.
# Usage: scripts/setup.sh [linux] [windows]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=(linux)

# A name ending in "-" is a package that must not come in as a recommendation
# of another (apt's own notation); one already installed is left alone.
wanted=()
kept_out=()
for list in "${lists[@]}"; do
  while read -r line; do
    line=${line%%#*}
    for pkg in $line; do
      if [[ $pkg == *- ]]; then kept_out+=("$pkg"); else wanted+=("$pkg"); fi
    done
  done < "$here/packages-$list.txt"
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

needs_i386=0
for pkg in "${missing[@]}"; do [[ $pkg == *:i386 ]] && needs_i386=1; done

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Run as root:" >&2
  [ $needs_i386 -eq 1 ] && echo "  dpkg --add-architecture i386 && apt-get update" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi

if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
refused=()
for pkg in "${kept_out[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "${pkg%-}" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || refused+=("$pkg")
done
apt-get install -y -qq "${missing[@]}" "${refused[@]}" >/dev/null
