#!/usr/bin/env bash
# Checks the documents that ship with the program against the program:
#   docs_test.sh manual   CATALOGUE MANUAL_PAGE    the page renders without a warning
#   docs_test.sh agree    CATALOGUE MANUAL_PAGE README.md
#                         every option and key of --help is in both, and so is
#                         the data.dat example line the program really writes
#   docs_test.sh desktop  DESKTOP_FILE             desktop-file-validate, and the
#                                                  entry starts the program, its
#                                                  action brings the last one back
# Exits 77 (skipped) when the tool a check needs is missing.
set -euo pipefail
what="$1"
shift

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() { [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }; }

case "$what" in
manual)
  catalogue="$1" page="$2"
  command -v groff >/dev/null || { echo "groff is missing" >&2; exit 77; }
  warnings="$(groff -t -man -Tutf8 -ww -z "$page" 2>&1)"
  [ -z "$warnings" ] || fail "groff warns about $page:
$warnings"
  text="$(groff -t -man -Tutf8 "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')"
  for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$section\$" <<<"$text" || fail "the manual page has no $section section"
  done
  version="$("$catalogue" --version)"
  grep -q "$version" <<<"$text" || fail "the manual page does not show '$version'"
  finish
  ;;

agree)
  catalogue="$(realpath "$1")" page="$2" readme="$3"
  help="$("$catalogue" --help)"
  # Options are listed as "  --name ..." or "  -x, --name ...".
  options="$(sed -n 's/^  \(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help")"
  # and the second of a pair, "  --on, --off  ...".
  options+=$'\n'"$(sed -n 's/^  --[a-z-]*, \(--[a-z-]*\).*/\1/p' <<<"$help")"
  short_options="$(sed -n 's/^  \(-[a-z]\), --.*/\1/p' <<<"$help")"
  [ -n "$options" ] || fail "found no options in --help"
  keys="$(sed -n '/^Keys:/,$p' <<<"$help" | sed -n 's/^  \([^ ,][^ ,]*\(, [^ ,][^ ,]*\)*\).*/\1/p' | tr -d ',' | tr ' ' '\n')"
  [ -n "$keys" ] || fail "found no keys in --help"
  # The manual page as roff: options are written \-\-keys there.
  page_text="$(sed 's/\\-/-/g' "$page")"
  for option in $options; do
    grep -q -- "$option" <<<"$page_text" || fail "the manual page does not mention $option"
    grep -q -- "$option" "$readme" || fail "the README does not mention $option"
  done
  for option in $short_options; do
    grep -Eq -- "(^|[^-A-Za-z])$option([^A-Za-z]|\$)" <<<"$page_text" ||
      fail "the manual page does not mention $option"
    grep -Eq -- "(^|[^-A-Za-z])$option([^A-Za-z]|\$)" "$readme" || fail "the README does not mention $option"
  done
  mentions() {  # mentions KEY FILE: a letter key standing alone, or a named key
    if [ ${#1} -eq 1 ]; then grep -Eq "(^|[^A-Za-z])$1([^A-Za-z]|\$)" "$2"; else grep -qF -- "$1" "$2"; fi
  }
  for key in $keys; do
    mentions "$key" <(echo "$page_text") || fail "the manual page does not mention the key $key"
    mentions "$key" "$readme" || fail "the README does not mention the key $key"
  done
  # The documented example line of data.dat is what the program writes.
  example='1 Milk10d 2wDairy +4'
  grep -qF "$example" "$readme" || fail "the README lacks the example line '$example'"
  grep -qF "$example" "$page" || fail "the manual page lacks the example line '$example'"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && printf 'n1\rMilk\r10d\r2w\rDairy\r+4\rs' | "$catalogue" --keys -)
  cmp -s <(printf '%s\r\n' "$example") "$work/data.dat" ||
    fail "the program writes '$(od -An -c "$work/data.dat")' for the documented example"
  finish
  ;;

desktop)
  entry="$1"
  command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing" >&2; exit 77; }
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  for line in Type=Application Exec=catalogue Icon=catalogue Terminal=false; do
    grep -qx "$line" "$entry" || fail "$entry lacks $line"
  done
  grep -q '^Comment=.*data\.dat.*home folder' "$entry" ||
    fail "$entry does not say that data.dat lands in the home folder"
  # The last session comes back from the desktop's menu too.
  grep -qx 'Actions=resume;' "$entry" || fail "$entry offers no action to bring back the last session"
  action="$(sed -n '/^\[Desktop Action resume\]$/,/^\[/p' "$entry")"
  grep -qx 'Name=Bring back the last session' <<<"$action" ||
    fail "$entry's resume action is not named 'Bring back the last session'"
  grep -qx 'Exec=catalogue --resume' <<<"$action" || fail "$entry's resume action does not run catalogue --resume"
  finish
  ;;

*)
  echo "usage: docs_test.sh manual|agree|desktop ..." >&2
  exit 2
  ;;
esac
