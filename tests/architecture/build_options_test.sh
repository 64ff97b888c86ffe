#!/usr/bin/env bash
# The build's options each on their own, in fresh trees: one configured
# without the tests configures and holds neither the tests nor the
# benchmarks (which build on what the tests share); benchmarks asked for
# without the tests are left out with a warning, not silently:
#   build_options_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake_command="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# configure NAME OPTION...: a fresh tree $work/NAME, its output in $work/NAME.log.
configure() {
  local name="$1"
  shift
  "$cmake_command" -S "$source_dir" -B "$work/$name" "$@" >"$work/$name.log" 2>&1
}

if configure no-tests -DCATALOGUE_TESTS=OFF; then
  [ ! -e "$work/no-tests/tests" ] || fail "-DCATALOGUE_TESTS=OFF still builds the tests"
  [ ! -e "$work/no-tests/bench" ] || fail "-DCATALOGUE_TESTS=OFF still builds the benchmarks"
else
  cat "$work/no-tests.log" >&2
  fail "-DCATALOGUE_TESTS=OFF alone does not configure"
fi

if configure bench-only -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=ON; then
  [ ! -e "$work/bench-only/bench" ] || fail "the benchmarks are built without the tests"
  grep -q 'CATALOGUE_BENCH' "$work/bench-only.log" ||
    fail "benchmarks asked for without the tests are left out without a word"
else
  cat "$work/bench-only.log" >&2
  fail "-DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=ON does not configure"
fi

[ "$failures" -eq 0 ]
