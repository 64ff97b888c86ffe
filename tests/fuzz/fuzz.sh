#!/usr/bin/env bash
# Builds the session fuzzer (preset fuzz, clang) and runs it for SECONDS
# (default 60) on JOBS processes (default 1; "all": one on every core),
# starting from the kept seeds in tests/fuzz/corpus; then the fuzzer of the
# window's typed text for a tenth of that, from tests/fuzz/text_corpus. What
# it learns goes to build-fuzz/corpus; an input that breaks the program is
# written to build-fuzz/ as crash-*, leak-* or timeout-*. It ends by saying
# how many sessions ran, and how many a second each process ran.
#   tests/fuzz/fuzz.sh [SECONDS [JOBS]]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
jobs=${2:-1}
[ "$jobs" = all ] && jobs=$(nproc)

cmake --preset fuzz -DCATALOGUE_WERROR=ON >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

cd build-fuzz
mkdir -p corpus
log=fuzz.log
# Sessions of up to 512 bytes: room for the plan of faults, a full table
# (35 entries take 245 keys at the least) and what is done with it; longer
# ones would be slower to run without reaching anything new.
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$PWD/"
         -max_len=512 -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  options+=(-jobs="$jobs" -workers="$jobs")
fi
echo "Fuzzing whole sessions for ${seconds} s (log: build-fuzz/$log)"
status=0
rm -f fuzz-[0-9]*.log
# A small fake stack for the frames checked for use after return: the whole
# of it is swept after each exception (a session's keys ending inside a
# command), which with the default size took a fifth of the time.
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:uar_stack_size_log=16 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  bin/session_fuzzer "${options[@]}" corpus ../tests/fuzz/corpus >"$log" 2>&1 ||
  status=$?
# The program's own messages ("The table is full.") would drown the report.
quiet() { grep -v -e '^The table is full\.$' -e '^Cannot \(open\|write\) output file\.$' "$@"; }
# With several jobs each writes fuzz-N.log, which the main log repeats.
if [ "$jobs" -gt 1 ]; then reports=(fuzz-[0-9]*.log); else reports=("$log"); fi
cat "${reports[@]}" 2>/dev/null | quiet | grep -E '^(#[0-9]+ +DONE|Done|stat::|INFO: Seed)' || true
# Each process's own count, as libFuzzer ends it.
cat "${reports[@]}" 2>/dev/null | awk -v seconds="$seconds" '
  /^stat::number_of_executed_units:/ { runs += $2; processes++ }
  END { if (processes) printf "%d sessions on %d process(es): %.0f sessions/s each\n",
                              runs, processes, runs / processes / seconds }'
if [ "$status" -ne 0 ] || grep -lqs -e '^==[0-9]*==ERROR' -e 'catalogue session check' fuzz-[0-9]*.log; then
  echo "The session fuzzer found an input that breaks the program; its report:" >&2
  for f in "$log" fuzz-[0-9]*.log; do
    [ -f "$f" ] && grep -qs -e 'ERROR' -e 'catalogue session check' -e 'Test unit written' "$f" &&
      quiet "$f" | tail -n 80 >&2
  done
  ls -1 crash-* leak-* timeout-* oom-* 2>/dev/null | sed 's|^|build-fuzz/|' >&2 || true
  exit 1
fi

text_seconds=$(( seconds / 10 > 5 ? seconds / 10 : 5 ))
echo "Fuzzing typed text for ${text_seconds} s (log: build-fuzz/text_fuzz.log)"
mkdir -p text_corpus
status=0
# Texts of up to 64 KiB: a storm of combining marks needs room to be one.
bin/text_fuzzer -max_total_time="$text_seconds" -timeout=10 -max_len=65536 -artifact_prefix="$PWD/text-" \
  -print_final_stats=1 text_corpus ../tests/fuzz/text_corpus >text_fuzz.log 2>&1 || status=$?
grep -E '^(Done|stat::average)' text_fuzz.log || true
if [ "$status" -ne 0 ]; then
  echo "The text fuzzer found an input that breaks the conversion; its report:" >&2
  tail -n 60 text_fuzz.log >&2
  exit 1
fi
