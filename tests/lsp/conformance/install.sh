#!/bin/sh
# Installs the suite's client library, at the versions its lock file pins, into
# a work folder; again only when the lock file has changed since.
#   install.sh SOURCE-FOLDER WORK-FOLDER
set -eu
source=$1 work=$2
mkdir -p "$work"
if [ -d "$work/node_modules" ] && cmp -s "$source/package-lock.json" "$work/installed-lock.json"; then
  exit 0
fi
rm -f "$work/installed-lock.json"
cp "$source/package.json" "$source/package-lock.json" "$work/"
# npm keeps what it fetched in its own cache, so a later install needs no network.
(cd "$work" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
cp "$source/package-lock.json" "$work/installed-lock.json"
