#!/bin/sh
# The repository's pre-commit hooks through Debian's pre-commit, offline: a
# copy of the hook repository committed in a repository of its own, tried on
# a project of scripts. The system hooks run with the built program first on
# PATH; the node hooks with no vornelik-encode on PATH and no npm registry,
# pre-commit installing the copy as the npm package it is.
#   check.sh VORNELIK_ENCODE SOURCE-FOLDER WORK-FOLDER
set -eu
encode=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work/home" "$work/hooks/wasm" "$work/project"
export HOME="$work/home" PRE_COMMIT_HOME="$work/cache"
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@invalid GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@invalid
path_without_program=$(printf %s "$PATH" | tr : '\n' | while read -r dir; do
  [ -e "$dir/vornelik-encode" ] || printf %s: "$dir"; done)
path_without_program=${path_without_program%:}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cp "$source/.pre-commit-hooks.yaml" "$source/package.json" "$work/hooks/"
cp -R "$source/wasm/bin" "$source/wasm/lib" "$work/hooks/wasm/"
git -C "$work/hooks" init -q && git -C "$work/hooks" add . && git -C "$work/hooks" commit -qm hooks
cd "$work/project" && git init -q

# try HOOK FILE: the hook's status on the file, run with $hook_path for PATH
# and $hook_env besides; its output in $work/out.
try() {
  env PATH="$hook_path" $hook_env pre-commit try-repo "$work/hooks" "$1" --files "$2" >"$work/out" 2>&1 && echo 0 || echo $?
}

# hooks CHECK ESCAPE: a clean script passes, a Cyrillic literal fails and is escaped, a kept line stays.
hooks() {
  check=$1 escape=$2
  printf "x = '\\\\255'\n" >clean.lua
  printf "x = '\320\257'\n" >cyrillic.lua
  printf "x = '\320\257' -- vornelik: keep\n" >kept.lua
  git add .

  [ "$(try "$check" clean.lua)" = 0 ] || fail "$check fails a clean script: $(cat "$work/out")"
  [ "$(try "$escape" clean.lua)" = 0 ] || fail "$escape fails a clean script: $(cat "$work/out")"

  [ "$(try "$check" cyrillic.lua)" != 0 ] || fail "$check passes a Cyrillic literal"
  grep -q "cyrillic.lua:1:5: warning: .* \[needs-escape\]" "$work/out" || fail "$check does not say where: $(cat "$work/out")"
  [ "$(try "$escape" cyrillic.lua)" != 0 ] || fail "$escape passes a script it changed"
  [ "$(cat cyrillic.lua)" = "x = '\\223'" ] || fail "$escape left $(cat cyrillic.lua)"
  [ "$(try "$check" cyrillic.lua)" = 0 ] || fail "$check fails the escaped script: $(cat "$work/out")"

  [ "$(try "$check" kept.lua)" = 0 ] || fail "$check fails a kept line: $(cat "$work/out")"
  [ "$(try "$escape" kept.lua)" = 0 ] || fail "$escape fails a kept line: $(cat "$work/out")"
  [ "$(cat kept.lua)" = "$(printf "x = '\320\257' -- vornelik: keep")" ] || fail "$escape changed a kept line: $(cat kept.lua)"
}

hook_path="$(dirname "$encode"):$PATH" hook_env=
hooks vornelik-check vornelik-escape

hook_path=$path_without_program hook_env="npm_config_registry=http://127.0.0.1:9/ npm_config_offline=true"
if PATH=$hook_path command -v node >/dev/null && PATH=$hook_path command -v npm >/dev/null; then
  hooks vornelik-check-node vornelik-escape-node
else
  fail "node and npm are needed for the node hooks"
fi

[ "$failures" -eq 0 ] || exit 1
echo "pre-commit hooks: passed"
