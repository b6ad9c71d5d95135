#!/bin/sh
# The check's SARIF reports, the program's over a folder of scripts and one of
# findings made with ends and fixes, validated by Microsoft's multitool.
#   check.sh VORNELIK_ENCODE CLI_WRITE_SARIF NODE_MODULES WORK-FOLDER
set -eu
encode=$1 write=$2 modules=$3 work=$4
here=$(dirname "$0")
rm -rf "$work" && mkdir -p "$work/scripts"
printf "x = '\320\257'\n\320\266 = 1\n" >"$work/scripts/utf8.lua"
printf "x = '\317\360\350'\n" >"$work/scripts/cp1251.lua"
printf "x = 'a\n" >"$work/scripts/stopped.lua"
printf "x = 1\n" >"$work/scripts/clean.lua"
# Findings make the status 1; anything else is a failure of the run.
status=0
(cd "$work" && "$encode" --lua --check --format sarif scripts >program.sarif 2>/dev/null) || status=$?
[ "$status" -eq 1 ] || { echo "vornelik-encode exited with $status" >&2; exit 1; }
(cd "$work" && "$encode" --lua --check --format sarif scripts/clean.lua >clean.sarif 2>/dev/null)
"$write" "$work/made.sarif"
node "$here/validate.js" "$modules" "$work/program.sarif" "$work/clean.sarif" "$work/made.sarif"
