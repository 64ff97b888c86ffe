#!/usr/bin/env bash
# Builds the program and its benchmarks (preset default) and runs them all:
# drawlist against its floor, whole headless sessions, peak memory of a
# headless session, a 35-row paste, a storm of marks, a 60 MiB import,
# headless start-up against /bin/true, then the window
# front end under Xvfb (bench/window.sh).
#   bench/run.sh [--no-window]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source ./deps.sh
install_missing_packages "${catalogue_build_packages[@]}" "${catalogue_window_packages[@]}" \
  "${catalogue_test_packages[@]}"

cmake --preset default -DCATALOGUE_BENCH=ON >/dev/null
cmake --build --preset default -j"$(nproc)" >/dev/null

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_color=false)

echo "== drawlist on a full table against the floor (the same rows cleared, the same glyph rows copied in)"
build/bench/bench_drawing "${repeat[@]}"

echo "== a whole headless session, in-process through the key script"
build/bench/bench_session "${repeat[@]}"

echo "== bringing back a 10 000-key session (--resume) against the same keys headless"
build/bench/bench_resume "${repeat[@]}"

echo "== the same session through the executable: wall time and peak memory"
base=/dev/shm
[ -w "$base" ] || base=${TMPDIR:-/tmp}
dir=$(mktemp -d "$base/catalogue-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
build/bench/bench_session --write-keys "$dir/keys"
keys=$(stat -c %s "$dir/keys")
# Wall time from the shell's clock (finer than time's), peak memory from time.
run_keys() {
  local file=$1 start end
  start=$(date +%s%N)
  (cd "$dir" && /usr/bin/time -f '%M' -o "$dir/time" "$root/build/bin/catalogue" --keys "$file" 2>/dev/null)
  end=$(date +%s%N)
  wall_ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }')
  peak_kib=$(cat "$dir/time")
}
run_keys keys
echo "keys: $keys  wall: ${wall_ms} ms ($(awk -v k="$keys" -v ms="$wall_ms" 'BEGIN { printf "%.0f", k / ms * 1000 }') keys/s, start to end)  peak RSS (headless): ${peak_kib} KiB"
# The same keys through a pipe on standard input.
start=$(date +%s%N)
# shellcheck disable=SC2002 # a pipe on purpose, not the file itself
(cd "$dir" && cat keys | "$root/build/bin/catalogue" --keys - 2>/dev/null)
end=$(date +%s%N)
echo "through a pipe (--keys -): wall $(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }') ms"

echo "== a 35-row paste to its last frame against the same keys typed ahead"
build/bench/bench_paste "${repeat[@]}"

echo "== a 256 KiB storm of combining marks pasted against 256 KiB of plain rows"
build/bench/bench_text "${repeat[@]}"

echo "== --import of 60 MiB against cat and wc of the same file: wall time and peak memory"
bench/import.sh build/bin/catalogue

echo "== headless start-up (start, frame and X) and peak memory against /bin/true"
build/bench/startup_bench build/bin/catalogue

if [ "${1:-}" != "--no-window" ]; then
  echo "== the window front end under Xvfb"
  bench/window.sh
  echo "== a paste in the window to its last frame under Xvfb"
  bench/paste_window.sh
fi
