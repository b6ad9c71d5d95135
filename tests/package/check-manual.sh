#!/usr/bin/env bash
# The manual pages as man shows them: both render without a warning from man
# or groff, and vornelik-encode(1) lists exactly the options, with the same
# values, that vornelik-encode --help lists, and names each in its text.
#   check-manual.sh VORNELIK-ENCODE PAGE-FOLDER   (the built *.1 and *.1.gz)
set -uo pipefail
program=$1 pages=$2
if ! command -v man >/dev/null; then
  echo "skipped: man is not installed (scripts/setup.sh linux installs man-db)"
  exit 77
fi
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Rendered as a user in a UTF-8 locale reads it, with every groff warning on.
render() {
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$1"
}
for page in vornelik-encode vornelik; do
  warnings=$(render "$pages/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1) renders with warnings:"$'\n'"$warnings"
done

# "--from ENC" for each option line of --help ("  --from ENC     encoding ...").
help_options() {
  "$program" --help | sed -n 's/^  \(-[-a-z]*\( [A-Z]\{1,\}\)\{0,1\}\) .*/\1/p' | sort
}
# The same for the tags of the page's OPTIONS list (".BI \-\-from " ENC"").
page_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;p}}' "$pages/vornelik-encode.1" |
    sed -e 's/^\.[A-Z]* //' -e 's/\\-/-/g' -e 's/"//g' -e 's/  */ /g' -e 's/ $//' | sort
}
help_list=$(help_options)
page_list=$(page_options)
[ -n "$help_list" ] || fail "no options read from --help"
if [ "$help_list" != "$page_list" ]; then
  fail "the options of --help and of vornelik-encode(1) differ (< --help, > page):"$'\n'"$(diff <(echo "$help_list") <(echo "$page_list") | grep '^[<>]')"
fi

text=$(render "$pages/vornelik-encode.1.gz" 2>/dev/null)
while read -r option _; do
  grep -qe "$option" <<<"$text" || fail "vornelik-encode(1) does not show $option"
done <<<"$help_list"

[ $failed -eq 0 ] && echo "manual pages: both render cleanly; the $(wc -l <<<"$help_list") options of --help are the page's"
exit $failed
