# What the Windows scripts share: the two builds, Wine's loader for each, the
# question whether this machine runs 32-bit programs, and the Wine prefixes.
# Sourced by scripts/test-windows.sh and scripts/build-windows.sh; needs $root.

# win32 runs on every Windows; win64 is for Windows without the 32-bit subsystem.
windows_builds=(win32 win64)

# The MinGW CPU of each build, and Wine's loader for it: Debian's /usr/bin/wine
# takes the 32-bit loader whenever wine32 is installed, even where it cannot
# run, so each build names its own.
declare -A windows_cpu=([win32]=i686 [win64]=x86_64)
declare -A wine_loader=([win32]=/usr/lib/wine/wine [win64]=/usr/lib/wine/wine64)

windows_configure() {  # win32|win64, build dir, extra cmake options...
  local build=$1 dir=$2
  shift 2
  cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${windows_cpu[$build]}.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# Some machines cannot execute 32-bit x86 programs at all, whatever their
# kernel says of itself, so the 32-bit loader is simply asked to run: natively,
# then under qemu (scripts/emulate-i386.sh), which needs a kernel that gives a
# user namespace its own binfmt_misc. VORNELIK_WIN32=run, =emulate or =skip
# takes that way whatever the machine.
# Sets win32_way (run, emulate or skip) and, for skip, win32_why.
probe_win32() {
  local loader=${wine_loader[win32]} output
  case "${VORNELIK_WIN32:-}" in
    run|emulate) win32_way=$VORNELIK_WIN32 ;;
    skip) win32_way=skip; win32_why="VORNELIK_WIN32=skip" ;;
    "")
      if output=$("$loader" --version 2>&1); then
        win32_way=run
      elif "$root/scripts/emulate-i386.sh" "$loader" --version >/dev/null 2>&1; then
        win32_way=emulate
      else
        win32_way=skip
        win32_why="this machine cannot execute 32-bit programs ($loader: ${output##*: }), nor emulate them"
        win32_why+=" ($("$root/scripts/emulate-i386.sh" "$loader" --version 2>&1 | tail -n1))"
      fi ;;
    *) echo "VORNELIK_WIN32 is run, emulate, skip or unset, not '$VORNELIK_WIN32'" >&2; exit 2 ;;
  esac
}

# Wine takes the system's ANSI code page from the locale: ru_RU gives 1251,
# which the program's letter table presumes. The locale is built privately
# when the machine lacks it, so nothing outside the build folder changes.
russian_locale() {  # folder to keep it in
  locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' && return 0
  [ -e "$1/locale/ru_RU.UTF-8/LC_CTYPE" ] || {
    mkdir -p "$1/locale"
    localedef -i ru_RU -f UTF-8 "$1/locale/ru_RU.UTF-8"
  }
  export LOCPATH="$1/locale"
}
# Given to Wine's processes only: the calling shell's own locale may not know it.
in_russian=(env LC_ALL=ru_RU.UTF-8)

# Points Wine at a prefix of this build's kind; the prefix need not exist yet.
use_wine() {  # win32|win64, prefix
  export WINEARCH=$1 WINEPREFIX=$2
  export WINELOADER=${wine_loader[$1]}
  # Under qemu only Wine's default 64-bit prefix works for the 32-bit loader:
  # a 32-bit one made there cannot load kernel32.dll (status c0000135).
  [ -n "${VORNELIK_I386_EMULATED:-}" ] && unset WINEARCH
  export WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# A fresh prefix as use_wine set it, with Wine's own fonts.
make_wine_prefix() {
  local output
  rm -rf "$WINEPREFIX"
  if ! output=$("${in_russian[@]}" "$WINELOADER" wineboot -i 2>&1); then
    echo "$output" >&2
    echo "$WINELOADER could not make the Wine prefix $WINEPREFIX" >&2
    exit 1
  fi
  # Debian's Wine finds its own TrueType fonts (fonts-wine: Tahoma, Marlett for
  # the caption buttons) only in the prefix's Fonts folder; without them the
  # form would be measured in a substitute.
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
}
