#!/usr/bin/env bash
# The bash completion of vornelik-encode, as bash-completion runs it: for each
# command line, the words it offers at the end of the line.
#   check-completion.sh COMPLETION-FILE
set -uo pipefail
completion=$1
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "skipped: bash-completion is not installed (scripts/setup.sh linux installs it)"
  exit 77
fi

# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir scripts 'my notes'
touch quest.lua notes.txt scripts/a.lua
touch scripts/project.toml

# The words offered for a line typed up to its end, sorted, one line.
offered() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  # Split as readline does, = and : being word breaks of their own.
  COMP_WORDS=()
  local rest=$line word
  while [[ $rest =~ ^[[:space:]]*([^[:space:]=:]+|[=:]) ]]; do
    word=${BASH_REMATCH[1]}
    COMP_WORDS+=("$word")
    rest=${rest:${#BASH_REMATCH[0]}}
  done
  [[ $line =~ [[:space:]=:]$ ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vornelik_encode vornelik-encode "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failed=0
check() {  # line, expected words
  local got
  got=$(offered "$1")
  if [ "$got" != "$2" ]; then
    echo "FAIL '$1': offered '$got', expected '$2'"
    failed=1
  fi
}

check 'vornelik-encode --f' '--format --from'
check 'vornelik-encode --fr' '--from'
check 'vornelik-encode --' '--check --config --decode --format --from --help --in-place --lsp --lua --lua-version --no-config --repair --strings --to --verbose --version'
check 'vornelik-encode --repair --lua ' 'my notes quest.lua scripts'
check 'vornelik-encode --lsp ' ''
check 'vornelik-encode --from ' 'auto cp1251 utf-8 windows-1251'
check 'vornelik-encode --to ' 'cp1251 utf-8 windows-1251'
check 'vornelik-encode --strings u' 'utf-8'
check 'vornelik-encode --lua --check --format ' 'github json sarif text'
check 'vornelik-encode --lua --check --format=s' 'sarif'
check 'vornelik-encode --to=w' 'windows-1251'
check 'vornelik-encode --lua --lua-version ' '5.1 5.2 5.3 5.4 luajit'
check 'vornelik-encode --lua --lua-version=l' 'luajit'
check 'vornelik-encode --lua --lua-v' '--lua-version'
check 'vornelik-encode ' 'my notes notes.txt quest.lua scripts'
check 'vornelik-encode --from cp1251 n' 'notes.txt'
check 'vornelik-encode --lua ' 'my notes quest.lua scripts'
check 'vornelik-encode --lua --in-place q' 'quest.lua'
check 'vornelik-encode --lua -o ' 'my notes notes.txt quest.lua scripts'
check 'vornelik-encode --lua -- --' ''
check 'vornelik-encode --version ' ''
check 'vornelik-encode --lua --config scripts/' 'scripts/project.toml'
check 'vornelik-encode --lua --no-config ' 'my notes quest.lua scripts'
[ $failed -eq 0 ] && echo "bash completion: every line offered what it should"
exit $failed
