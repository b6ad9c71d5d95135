#!/bin/sh
# The repository's pre-commit hooks through Debian's pre-commit, offline: a
# copy of the hooks file committed in a repository of its own, tried on a
# project of scripts, with the built program first on PATH.
#   check.sh VORNELIK_ENCODE SOURCE-FOLDER WORK-FOLDER
set -eu
encode=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work/home" "$work/hooks" "$work/project"
export HOME="$work/home" PRE_COMMIT_HOME="$work/cache" PATH="$(dirname "$encode"):$PATH"
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@invalid GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@invalid

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cp "$source/.pre-commit-hooks.yaml" "$work/hooks/"
git -C "$work/hooks" init -q && git -C "$work/hooks" add . && git -C "$work/hooks" commit -qm hooks

cd "$work/project" && git init -q
printf "x = '\\\\255'\n" >clean.lua
printf "x = '\320\257'\n" >cyrillic.lua
printf "x = '\320\257' -- vornelik: keep\n" >kept.lua
git add .

# try HOOK FILE: the hook's status on the file; its output in $work/out.
try() { pre-commit try-repo "$work/hooks" "$1" --files "$2" >"$work/out" 2>&1 && echo 0 || echo $?; }

[ "$(try vornelik-check clean.lua)" = 0 ] || fail "check fails a clean script: $(cat "$work/out")"
[ "$(try vornelik-escape clean.lua)" = 0 ] || fail "escape fails a clean script: $(cat "$work/out")"

[ "$(try vornelik-check cyrillic.lua)" != 0 ] || fail "check passes a Cyrillic literal"
grep -q "cyrillic.lua:1:5: warning: .* \[needs-escape\]" "$work/out" || fail "check does not say where: $(cat "$work/out")"
[ "$(try vornelik-escape cyrillic.lua)" != 0 ] || fail "escape passes a script it changed"
[ "$(cat cyrillic.lua)" = "x = '\\223'" ] || fail "escape left $(cat cyrillic.lua)"
[ "$(try vornelik-check cyrillic.lua)" = 0 ] || fail "check fails the escaped script: $(cat "$work/out")"

# A kept line passes both hooks as it is.
[ "$(try vornelik-check kept.lua)" = 0 ] || fail "check fails a kept line: $(cat "$work/out")"
[ "$(try vornelik-escape kept.lua)" = 0 ] || fail "escape fails a kept line: $(cat "$work/out")"
[ "$(cat kept.lua)" = "$(printf "x = '\320\257' -- vornelik: keep")" ] || fail "escape changed a kept line: $(cat kept.lua)"

[ "$failures" -eq 0 ] || exit 1
echo "pre-commit hooks: passed"
