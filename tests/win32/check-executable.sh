#!/bin/sh
# The shipped executables, looked at without running them: a PE of the build's CPU needing
# only Windows' own DLLs; vornelik.exe a GUI program carrying the stored form, the
# eight-image icon and the version record, and no manifest; vornelik-encode.exe a console one.
# Usage: check-executable.sh i686|x86_64 objdump windres vornelik.exe vornelik-encode.exe VERSION
set -eu
# The tools' words are matched below, so they must not be translated.
export LC_ALL=C
cpu=$1
objdump=$2
windres=$3
window=$4
filter=$5
version=$6
fail() { echo "FAIL: $*" >&2; exit 1; }

case $cpu in
  i686) format=pei-i386 magic=PE32 ;;
  x86_64) format=pei-x86-64 magic=PE32+ ;;
  *) fail "unknown CPU $cpu" ;;
esac

# PE of this CPU, of the given subsystem (2 GUI, 3 console), importing only what a bare Windows has.
check_headers() {  # exe, subsystem
  headers=$("$objdump" -p "$1")
  name=$(basename "$1")
  echo "$headers" | grep -q "file format $format\$" || fail "$name is not a $format executable"
  echo "$headers" | grep '^Magic' | grep -Fq "($magic)" || fail "$name is not $magic"
  echo "$headers" | grep -Eq "^Subsystem[[:space:]]+0*$2[[:space:]]" || fail "$name is not of subsystem $2"
  dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll) ;;
      *) fail "$name imports $dll, which a bare Windows does not have" ;;
    esac
  done
  echo "$name: $magic, subsystem $2, imports $(echo $dlls)"
}

check_headers "$window" 2
check_headers "$filter" 3

resources=$("$windres" -i "$window" -O rc)
has() { echo "$resources" | grep -Fq "$1" || fail "no $2"; }
has 'Name: "TFORM1"' "stored form TFORM1"
has 'Name: "MAINICON"' "icon group MAINICON"
has 'Type: version' "version record"
has "VALUE \"ProductVersion\", \"$version\"" "product version $version"
icons=$(echo "$resources" | grep -c 'RT_ICON')
[ "$icons" -eq 8 ] || fail "$icons icon images, not 8"
languages=$(echo "$resources" | grep '^LANGUAGE' | sort -u)
[ "$languages" = "LANGUAGE 25, 1" ] || fail "resources not all Russian: $languages"
if echo "$resources" | grep -Eqi 'Type: (manifest|24)'; then fail "carries a manifest"; fi
echo "$(basename "$window"): resources as shipped"
