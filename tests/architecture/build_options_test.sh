#!/usr/bin/env bash
# The build's options each on their own, in fresh trees: one configured
# without the tests configures and holds neither the tests nor the
# benchmarks (they come with the tests by default); the benchmarks asked for
# without the tests configure, and those that build on what the tests share
# build, with no test among them:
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
  [ -e "$work/bench-only/bench" ] || fail "-DCATALOGUE_BENCH=ON without the tests builds no benchmark"
  [ ! -e "$work/bench-only/tests/CTestTestfile.cmake" ] ||
    fail "-DCATALOGUE_BENCH=ON without the tests configures the tests"
  if ! "$cmake_command" --build "$work/bench-only" -j4 --target bench_session bench_resume \
       >"$work/bench-only-build.log" 2>&1; then
    tail -n 30 "$work/bench-only-build.log" >&2
    fail "the benchmarks that use what the tests share do not build without the tests"
  fi
else
  cat "$work/bench-only.log" >&2
  fail "-DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=ON does not configure"
fi

[ "$failures" -eq 0 ]
