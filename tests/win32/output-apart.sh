#!/bin/sh
# Runs a Windows program under Wine with its output written to a file and
# followed from there until the program ends. The first window a program opens
# may start the Wine desktop's explorer, which takes its starter's standard
# error with it and can outlive the test: on ctest's pipe it would keep ctest
# waiting for an end of output that never comes.
# Usage: output-apart.sh WINE PROGRAM [ARGUMENTS...]
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" </dev/null >"$log" 2>&1 &
program=$!
tail -n +1 -f --pid="$program" "$log"
wait "$program"
