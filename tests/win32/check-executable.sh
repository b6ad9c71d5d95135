#!/bin/sh
# The shipped executable: a 32-bit GUI program needing only Windows' own DLLs, carrying
# the stored form, the eight-image icon and the version record, and no manifest.
# Usage: check-executable.sh vornelik.exe objdump windres
set -eu
# The tools' words are matched below, so they must not be translated.
export LC_ALL=C
exe=$1
objdump=$2
windres=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$("$objdump" -p "$exe")
echo "$headers" | grep -q 'file format pei-i386' || fail "not a 32-bit PE executable"
echo "$headers" | grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' || fail "not the GUI subsystem"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case $dll in
    kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll) ;;
    *) fail "imports $dll, which a bare Windows does not have" ;;
  esac
done

resources=$("$windres" -i "$exe" -O rc)
has() { echo "$resources" | grep -Fq "$1" || fail "no $2"; }
has 'Name: "TFORM1"' "stored form TFORM1"
has 'Name: "MAINICON"' "icon group MAINICON"
has 'Type: version' "version record"
has 'VALUE "ProductVersion", "0.9"' "product version 0.9"
icons=$(echo "$resources" | grep -c 'RT_ICON')
[ "$icons" -eq 8 ] || fail "$icons icon images, not 8"
languages=$(echo "$resources" | grep '^LANGUAGE' | sort -u)
[ "$languages" = "LANGUAGE 25, 1" ] || fail "resources not all Russian: $languages"
if echo "$resources" | grep -Eqi 'Type: (manifest|24)'; then fail "carries a manifest"; fi
echo "vornelik.exe: PE32 GUI, imports $(echo $dlls), resources as shipped"
