#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build,
# unpacked into a temporary root (never installed on this machine), its files
# in place, its programs run from there, its manual pages rendered, lintian
# clean, and the window started headless, showing its icon.
#   check-package.sh CPACK BUILD-FOLDER VERSION WINDOW-PROBE
set -uo pipefail
cpack=$1 build=$2 version=$3 probe=$4
missing=()
for tool in dpkg-deb dpkg-shlibdeps lintian man file; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
completions=/usr/share/bash-completion/bash_completion
[ -r "$completions" ] || missing+=(bash-completion)
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: ${missing[*]} not installed (scripts/setup.sh linux installs them)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
step() { echo "== $*"; }

step "cpack -G DEB"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack could not build the package"
  exit 1
fi
deb="$work/cpack/vornelik_${version}_amd64.deb"
[ -f "$deb" ] || { fail "no $(basename "$deb") among: $(ls "$work/cpack")"; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

root="$work/root"
dpkg-deb -x "$deb" "$root"
step "the files of the package"
icon_sizes="16 24 32 48 64 72 96 128"
expected=(usr/bin/vornelik usr/bin/vornelik-encode
  usr/share/applications/vornelik.desktop
  usr/share/man/man1/vornelik.1.gz usr/share/man/man1/vornelik-encode.1.gz
  usr/share/bash-completion/completions/vornelik-encode
  usr/share/doc/vornelik/copyright usr/share/doc/vornelik/changelog.gz)
for size in $icon_sizes; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/vornelik.png"); done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ "$(cd "$root" && find . -type f | wc -l)" -eq ${#expected[@]} ] ||
  fail "the package holds files beyond those expected: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
# The desktop entry names a program and an icon that the package brings.
desktop="$root/usr/share/applications/vornelik.desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which the package lacks"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon_name.png" ] ||
  fail "the desktop entry's icon '$icon_name' is not in the package's hicolor theme"
# bash-completion finds the completion where the package puts it, on first use.
XDG_DATA_DIRS="$root/usr/share" bash -c 'source "$1" && __load_completion vornelik-encode' _ "$completions" ||
  fail "bash-completion does not load the package's completion of vornelik-encode"

step "the unpacked vornelik-encode"
encode="$root/usr/bin/vornelik-encode"
got=$("$encode" --version 2>&1)
[ "$got" = "vornelik-encode $version" ] || fail "--version says '$got', not 'vornelik-encode $version'"
got=$(printf 'Привет, world!\n' | "$encode" 2>&1)
[ "$got" = '\207\240\232\226\229\242, world!\010' ] || fail "text mode gave '$got'"
got=$(printf 'print("Да") -- да\n' | "$encode" --lua 2>&1)
[ "$got" = 'print("\196\224") -- да' ] || fail "the Lua mode gave '$got'"

step "man -l"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings:"$'\n'"$warnings"
done

step "lintian"
# As root lintian says it would rather not be; that is not about the package.
lintian_status=0
lintian_output=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$lintian_output"
[ $lintian_status -eq 0 ] || fail "lintian found errors or warnings in the package"

step "the unpacked window, offscreen"
# The probe ends the event loop once the window shows; the timeout only
# guards against a window that never gets there.
mkdir -m 700 "$work/runtime"
timeout 60 env XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" \
  "$root/usr/bin/vornelik" >"$work/window.out" 2>"$work/window.err"
status=$?
cat "$work/window.err"
[ $status -eq 0 ] || fail "the window exited with status $status"
[ ! -s "$work/window.out" ] || fail "the window wrote to standard output: $(cat "$work/window.out")"
grep -qx "window: Ворнелик $version by Quorvel" "$work/window.err" || fail "the window did not show its caption"
grep -qx "icon sizes: $icon_sizes" "$work/window.err" ||
  fail "the window's icon does not have the sizes the package installs ($icon_sizes)"
grep -qx "desktop entry: $(basename "$desktop" .desktop)" "$work/window.err" ||
  fail "the window does not name the package's desktop entry, by which desktops find its icon"
others=$(grep -v -e '^window: ' -e '^icon sizes: ' -e '^desktop entry: ' "$work/window.err")
[ -z "$others" ] || fail "the window complained on standard error"

[ $failed -eq 0 ] && echo "package: $(basename "$deb") built, unpacked, run and lintian-clean"
exit $failed
