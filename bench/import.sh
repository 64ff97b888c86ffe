#!/usr/bin/env bash
# --import of a 60 MiB file, headless, against a plain read of the same file
# (cat to /dev/null, and wc -l) in the same run: wall time from the shell's
# clock, peak memory from GNU time (its %M, the largest resident set in
# KiB). Two files: plain rows as a spreadsheet gives them, and one row of a
# letter and marks to the end (U+0301 and U+0316 in turn). Rounds
# interleaved, medians printed, then the ratios to cat.
#   bench/import.sh [CATALOGUE [ROUNDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
catalogue=$(realpath "${1:-build/bin/catalogue}")
rounds=${2:-5}
base=/dev/shm
[ -w "$base" ] || base=${TMPDIR:-/tmp}
dir=$(mktemp -d "$base/catalogue-import-XXXXXX")
trap 'rm -rf "$dir"' EXIT
size=$((60 * 1024 * 1024))

awk -v size="$size" 'BEGIN {
  printf "Num\tName\tGodn\tGarant\tProiz\tTemperature\n"; n = 40
  for (i = 0; n < size; ++i) {
    line = sprintf("%d\tМолоко пастеризованное %d\t10d\t2 недели\tCrème Co\t+4\n", i % 100, i)
    printf "%s", line; n += length(line)
  }
}' LC_ALL=C | head -c "$size" >"$dir/plain.tsv"
{ printf '1\te'; head -c $((size / 4)) /dev/zero | tr '\0' 'x' | sed 's/x/\xcc\x81\xcc\x96/g'; } \
  | head -c "$size" >"$dir/storm.tsv"

# run NAME COMMAND...: one round, its wall time (ms) and peak memory (KiB)
# appended to $dir/NAME.
run() {
  local name=$1 start end
  shift
  start=$(date +%s%N)
  (cd "$dir" && /usr/bin/time -f '%M' -o "$dir/time" "$@" >/dev/null 2>&1)
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(cat "$dir/time")" >>"$dir/$name"
}
for _ in $(seq "$rounds"); do
  for file in plain storm; do
    run "cat-$file" cat "$file.tsv"
    run "wc-$file" wc -l "$file.tsv"
    run "import-$file" "$catalogue" --keys /dev/null --import "$file.tsv"
  done
done
median() { sort -n -k"$2" "$dir/$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }
echo "files of $((size / 1024 / 1024)) MiB, $rounds rounds, medians"
for file in plain storm; do
  for what in cat wc import; do
    printf '%-7s %-5s wall %5d ms  peak %7d KiB\n' "$what" "$file" \
      "$(median "$what-$file" 1)" "$(median "$what-$file" 2)"
  done
  awk -v i="$(median "import-$file" 1)" -v c="$(median "cat-$file" 1)" -v f="$file" \
    'BEGIN { printf "ratio import / cat (%s, wall) = %.1f\n", f, i / (c > 0 ? c : 1) }'
done
