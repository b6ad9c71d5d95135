# Sourced by the scripts that compare two builds of vornelik-encode (same_output.sh,
# old_vs_new.sh).

# two_builds OLD_BUILD NEW_BUILD TARGET...: sets old and new to the two build folders
# and old_filter and new_filter to their programs, which must be built already, and
# builds in OLD_BUILD the generators (TARGET...) that make the inputs.
two_builds() {
  old=$(cd "$1" && pwd)
  new=$(cd "$2" && pwd)
  shift 2
  old_filter=$old/cli/vornelik-encode
  new_filter=$new/cli/vornelik-encode
  for program in "$old_filter" "$new_filter"; do
    [ -x "$program" ] || { echo "no $program: build vornelik-encode there first" >&2; exit 1; }
  done
  cmake --build "$old" --target "$@" -j2 >/dev/null
}
