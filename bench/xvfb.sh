# shellcheck shell=bash
# Sourced by the window benches (bench/window.sh, bench/paste_window.sh,
# bench/accessible.sh): the
# start-up they share, and what they measure with (cpu_ns, cpu_ms, median).
#   start_xvfb NAME FIRST LAST
# checks that build/bin/catalogue ($exe), build/bench/first_frame ($watch)
# and build/bench/x_keys ($keys) are built, takes a free display between
# FIRST and LAST (each bench a range of its own, so that two can run at
# once), starts Xvfb there as $xvfb with a desktop of 1920 x 1080 (the
# catalogue opens at twice its screen, 1280 x 960), makes a scratch folder
# $dir with a home of its own (no user's settings) and exports DISPLAY and
# HOME. At exit it kills the program in
# $app, if any, and Xvfb, and removes $dir. NAME is the bench in messages.
# Needs $root (the worktree) and Xvfb, xdpyinfo installed.
# shellcheck disable=SC2154 # $root is the sourcing bench's
start_xvfb() {
  local name=$1 first=$2 last=$3 n display=
  exe=$root/build/bin/catalogue
  watch=$root/build/bench/first_frame
  keys=$root/build/bench/x_keys
  for f in "$exe" "$watch" "$keys"; do
    [ -x "$f" ] || { echo "$name: $f is missing; build first (bench/run.sh)" >&2; exit 1; }
  done

  for n in $(seq "$first" "$last"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
  done
  [ -n "$display" ] || { echo "$name: no free display number" >&2; exit 1; }

  dir=$(mktemp -d)
  app='' xvfb=''
  trap xvfb_cleanup EXIT

  Xvfb "$display" -screen 0 1920x1080x24 -br -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
  export DISPLAY=$display
  export HOME=$dir/home
  mkdir -p "$HOME"
}

xvfb_cleanup() {
  if [ -n "$app" ]; then kill -KILL "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$dir"
}

# What the window benches measure with.
# CPU time of a process, all its threads, in nanoseconds.
cpu_ns() {
  local pid=$1 total=0 run
  for f in /proc/"$pid"/task/*/schedstat; do
    read -r run _ < "$f" 2>/dev/null || continue
    total=$((total + run))
  done
  echo "$total"
}
# The same, in milliseconds with one decimal.
cpu_ms() { awk -v ns="$(cpu_ns "$1")" 'BEGIN { printf "%.1f", ns / 1e6 }'; }
# The median of the numbers on standard input, separated by spaces.
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
