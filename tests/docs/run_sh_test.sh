#!/usr/bin/env bash
# The README's ./run.sh used from another directory, as a user does: the
# program runs where the user stands, so relative paths are the user's and
# data.dat lands there, not in the clone; standard output is the program's
# alone (the build talks on standard error).
#   tests/docs/run_sh_test.sh RUN_SH
set -euo pipefail
run_sh="$1"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/here"
cd "$work/here"
printf 'n1\rMilk\r10d\r2w\rDairy\r+4\rsx' >my-keys
"$run_sh" --keys my-keys --screenshot shot.png 2>"$work/err" >"$work/out" ||
  fail "./run.sh --keys my-keys failed: $(tail -n 5 "$work/err")"
cmp -s <(printf '1 Milk10d 2wDairy +4\r\n') data.dat || fail "data.dat is not in the caller's directory"
[ -s shot.png ] || fail "the screenshot is not in the caller's directory"
[ ! -s "$work/out" ] || fail "standard output got '$(head -c 200 "$work/out")'"
[ "$("$run_sh" --help 2>/dev/null)" = "$("$(dirname "$run_sh")/build/bin/catalogue" --help)" ] ||
  fail "./run.sh --help does not show the program's help alone"
# Once built, what the user sees is the program's alone: its usage error.
"$run_sh" --no-such-option >/dev/null 2>"$work/err" && fail "a bad option did not fail"
[ "$(cat "$work/err")" = "catalogue: unknown option '--no-such-option'
Try 'catalogue --help' for more information." ] ||
  fail "standard error holds more than the program's words: '$(head -c 300 "$work/err")'"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
