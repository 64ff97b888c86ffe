#!/usr/bin/env bash
# The window with and without its view for screen readers, under Xvfb and a
# session bus with the accessibility bus (at-spi-bus-launcher) of its own,
# in one run: --no-accessible (the window as it was before there was a
# view), no option with the desktop's accessibility off (the window only
# asks the bus after its first frame), and --accessible (the ATK module
# loaded, its thread running, the tree on the bus). For each: start to the
# first frame (median of interleaved rounds), CPU by then, peak memory,
# threads, CPU while idle, CPU for 200 typed keys (the five whole entries of
# bench/window.sh, through XTest); ratios to --no-accessible. Needs
# build/bin/catalogue, build/bench/first_frame and build/bench/x_keys
# (bench/run.sh).
#   bench/accessible.sh [IDLE_SECONDS [ROUNDS]]
# Each mode's options and figures are reached by its name (local -n, declare),
# which shellcheck does not follow.
# shellcheck disable=SC2034,SC2154
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle_seconds=${1:-10}
rounds=${2:-7}
if [ -z "${CATALOGUE_BENCH_BUS:-}" ]; then
  source ./deps.sh
  install_missing_packages xvfb x11-utils xdotool dbus at-spi2-core
  CATALOGUE_BENCH_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

source bench/xvfb.sh
start_xvfb bench/accessible.sh 231 300
export XDG_RUNTIME_DIR=$dir/run GSETTINGS_BACKEND=memory
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The accessibility bus, ended with SIGTERM at the end (the launcher then
# ends the bus it started); asked for without starting a second one.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/bus.log" 2>&1 &
launcher=$!
trap 'kill -TERM "$launcher" 2>/dev/null; wait "$launcher" 2>/dev/null; xvfb_cleanup' EXIT
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true && break
  sleep 0.05
done

modes=(off desktop on)
off=(--no-accessible)
desktop=()
on=(--accessible)

# start MODE: the window as MODE says in $dir, $app; $first_ms to its first
# frame (the red screen half-way down), $first_cpu_ms the CPU by then.
start() {
  local -n options=$1
  local begin
  begin=$(date +%s%N)
  (cd "$dir" && exec "$exe" --no-journal "${options[@]}" >"$dir/$1.out" 2>"$dir/$1.err") &
  app=$!
  if ! first_ms=$("$watch" "$begin" 30 "$app" AA0000 50); then
    echo "bench/accessible.sh: no first frame with $1; it said:" >&2
    cat "$dir/$1.out" "$dir/$1.err" >&2
    exit 1
  fi
  first_cpu_ms=$(cpu_ms "$app")
}
stop() {
  kill -TERM "$app" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.02; done
  kill -KILL "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
}

for mode in "${modes[@]}"; do start "$mode"; stop; declare "${mode}_frames=" "${mode}_cpus="; done
for _ in $(seq 1 "$rounds"); do
  for mode in "${modes[@]}"; do
    declare -n frames=${mode}_frames cpus=${mode}_cpus
    start "$mode"
    frames+=" $first_ms" cpus+=" $first_cpu_ms"
    stop
  done
done
unset -n frames cpus

# Five whole entries, 200 keys, as bench/window.sh types them.
typed_keys=$(for i in 1 2 3 4 5; do printf 'N%s\nMilk 2.5%% fa\n10d\n2 weeks\nDairy Co\n+4\n' "$i"; done; echo .)
typed_keys=${typed_keys%.}  # the last Enter kept
for mode in "${modes[@]}"; do
  start "$mode"
  sleep 1  # past the start (and the view's), into the idle state
  before=$(cpu_ns "$app") t_before=$(date +%s%N)
  sleep "$idle_seconds"
  after=$(cpu_ns "$app") t_after=$(date +%s%N)
  declare "${mode}_idle=$(awk -v u=$((after - before)) -v w=$((t_after - t_before)) 'BEGIN { printf "%.3f", u * 100 / w }')"
  window=$(xdotool search --sync --onlyvisible --pid "$app" | head -n 1)
  xdotool windowfocus --sync "$window"
  typings=
  for _ in 1 2 3 4 5; do  # the median of five: a loaded machine's noise is as large
    before=$(cpu_ns "$app")
    "$keys" "$window" type 5 none "$typed_keys" >/dev/null
    sleep 0.5
    typings+=" $(awk -v ns=$(($(cpu_ns "$app") - before)) 'BEGIN { printf "%.1f", ns / 1e6 }')"
  done
  declare "${mode}_typing=$(median <<<"${typings# }")" "${mode}_typings=$typings"
  declare "${mode}_peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$app/status")"
  declare "${mode}_threads=$(awk '/^Threads/ { print $2 }' "/proc/$app/status")"
  declare "${mode}_atk=$(grep -c 'libatk-1.0' "/proc/$app/maps" || true)"
  stop
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print (a > 0 ? "-" : "=") }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
row() {  # row LABEL FIGURE-OF-off FIGURE-OF-desktop FIGURE-OF-on
  printf '%-34s %10s %12s %10s %12s %10s\n' "$1" "$2" "$3" "$(ratio "$3" "$2")" "$4" "$(ratio "$4" "$2")"
}
for mode in "${modes[@]}"; do
  declare "${mode}_first=$(median <<<"$(eval echo "\${${mode}_frames# }")")"
  declare "${mode}_cpu=$(median <<<"$(eval echo "\${${mode}_cpus# }")")"
done
echo "Xvfb 1920 x 1080, a session bus and an accessibility bus of its own; desktop accessibility off"
printf '%-34s %10s %12s %10s %12s %10s\n' figure --no-accessible "desktop off" ratio --accessible ratio
row "first frame, ms (median of $rounds)" "$off_first" "$desktop_first" "$on_first"
row "CPU by the first frame, ms" "$off_cpu" "$desktop_cpu" "$on_cpu"
row "peak RSS (VmHWM), MiB" "$(mib "$off_peak")" "$(mib "$desktop_peak")" "$(mib "$on_peak")"
row "threads" "$off_threads" "$desktop_threads" "$on_threads"
row "idle ${idle_seconds} s: CPU %" "$off_idle" "$desktop_idle" "$on_idle"
row "CPU for 200 typed keys, ms (med. 5)" "$off_typing" "$desktop_typing" "$on_typing"
row "libatk mapped" "$off_atk" "$desktop_atk" "$on_atk"
for mode in "${modes[@]}"; do eval echo "\"first frames, ms, $mode:\${${mode}_frames}\""; done
for mode in "${modes[@]}"; do eval echo "\"200 typed keys, CPU ms, $mode:\${${mode}_typings}\""; done
