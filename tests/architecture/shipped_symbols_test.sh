#!/usr/bin/env bash
# The program as shipped carries none of the tests' hooks: no way to make
# its system calls fail, to read its drawing state or to swap its screen.
#   shipped_symbols_test.sh FILE...   (the executable, the window's module)
set -euo pipefail
hooks='files::sys::set_fault_hook|files::sys::call_name|gfx::drawing_state|gfx::replace_screen_for_test'
failures=0
for file in "$@"; do
  [ -e "$file" ] || continue
  symbols=$(nm -C --defined-only "$file" 2>/dev/null || nm -C -D --defined-only "$file")
  if found=$(grep -E "$hooks" <<<"$symbols"); then
    echo "FAIL: $file holds test hooks:" >&2
    echo "$found" >&2
    failures=$((failures + 1))
  fi
done
exit "$failures"
