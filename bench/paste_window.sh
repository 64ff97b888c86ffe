#!/usr/bin/env bash
# The window under Xvfb: the time from Ctrl+Shift+V to the frame that shows
# the pasted rows, for 35 rows into an empty table (to the 35th row) against
# the floor of one row (to the first), the same way in one run: interleaved
# rounds, medians, the ratio. Each round starts a window of its own, waits
# for its first frame, puts the rows in the clipboard with xclip, then
# build/bench/x_keys presses the keys through XTest and watches the row (the
# time starts as the keys go to the X server). The names are full blocks, so
# that the row's yellow shows on every pixel row of its text.
#   bench/paste_window.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-9}
source ./deps.sh
install_missing_packages xvfb x11-utils xdotool xclip

source bench/xvfb.sh
start_xvfb bench/paste_window.sh 161 230

# Rows of the table are 10 screen pixels apart from y = 40, 8 high: the
# middle of the first at 9 % of the height (y 43), of the 35th at 80 % (384).
block=$(printf '\xe2\x96\x88%.0s' $(seq 1 29))
rows() {
  printf 'Num\tName\tGodn\tGarant\tProiz\tTemperature\n'
  for i in $(seq 1 "$1"); do printf '%d\t%s\t10d\t2 weeks\tDairy Co\t+4\n' $((i % 10)) "$block"; done
}
rows 1 >"$dir/one.tsv"
rows 35 >"$dir/many.tsv"

# One round: sets $ms to the milliseconds from the keys to the frame; ends
# the script when the frame does not come.
paste_once() {
  local file=$1 percent=$2 window
  (cd "$dir" && exec "$exe" 2>/dev/null) &
  app=$!
  "$watch" "$(date +%s%N)" 30 "$app" >/dev/null
  window=$(xdotool search --sync --onlyvisible --pid "$app" | head -n 1)
  xdotool windowfocus --sync "$window"
  xclip -selection clipboard -i "$file" </dev/null >/dev/null 2>&1
  # xclip serves the clipboard from a child of its own: wait until it does.
  for _ in $(seq 1 100); do
    xclip -selection clipboard -o 2>/dev/null | cmp -s - "$file" && break
    sleep 0.01
  done
  if ! ms=$("$keys" "$window" paste "$percent" FFFF55 5); then
    echo "bench/paste_window.sh: the paste of $file showed no frame" >&2
    exit 1
  fi
  kill -KILL "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
}


one_times="" many_times=""
for _ in $(seq 1 "$rounds"); do
  paste_once "$dir/one.tsv" 9
  one_times+=" $ms"
  paste_once "$dir/many.tsv" 80
  many_times+=" $ms"
done
one=$(median <<<"${one_times# }")
many=$(median <<<"${many_times# }")
echo "paste to its last frame, ms (median of $rounds): 35 rows $many, 1 row $one" \
     "(ratio $(awk -v a="$many" -v b="$one" 'BEGIN { printf "%.2f", a / b }'))"
echo "rounds, 35 rows:${many_times}"
echo "rounds, 1 row:${one_times}"
