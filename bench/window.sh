#!/usr/bin/env bash
# The window front end under Xvfb: time from start to the first presented
# frame, CPU used while the window sits idle for 10 s (the program's, and the
# X server's), and the program's peak memory. Needs build/bin/catalogue and
# build/bench/first_frame (bench/run.sh builds them).
#   bench/window.sh [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle_seconds=${1:-10}
source ./deps.sh
install_missing_packages xvfb x11-utils

exe=$root/build/bin/catalogue
watch=$root/build/bench/first_frame
for f in "$exe" "$watch"; do
  [ -x "$f" ] || { echo "bench/window.sh: $f is missing; build first (bench/run.sh)" >&2; exit 1; }
done

display=
for n in $(seq 91 160); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "bench/window.sh: no free display number" >&2; exit 1; }

dir=$(mktemp -d)
app= xvfb=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -br -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

# CPU time of a process, all its threads, in nanoseconds.
cpu_ns() {
  local pid=$1 total=0 run
  if compgen -G "/proc/$pid/task/*/schedstat" >/dev/null; then
    for f in /proc/"$pid"/task/*/schedstat; do
      read -r run _ < "$f" 2>/dev/null || continue
      total=$((total + run))
    done
  else
    local ticks fields
    read -r -a fields < "/proc/$pid/stat"
    ticks=$((fields[13] + fields[14]))
    total=$((ticks * 1000000000 / $(getconf CLK_TCK)))
  fi
  echo "$total"
}

cd "$dir"
start=$(date +%s%N)
DISPLAY=$display "$exe" >"$dir/out" 2>"$dir/err" &
app=$!
if ! first_ms=$(DISPLAY=$display "$watch" "$start" 30 "$app"); then
  echo "bench/window.sh: no frame seen; the program said:" >&2
  cat "$dir/out" "$dir/err" >&2
  exit 1
fi

app_before=$(cpu_ns "$app"); x_before=$(cpu_ns "$xvfb"); t_before=$(date +%s%N)
sleep "$idle_seconds"
app_after=$(cpu_ns "$app"); x_after=$(cpu_ns "$xvfb"); t_after=$(date +%s%N)
peak_kib=$(awk '/^VmHWM/ {print $2}' "/proc/$app/status")

kill -TERM "$app"
status=0
wait "$app" || status=$?
app=

percent() { awk -v used="$1" -v wall="$2" 'BEGIN { printf "%.3f", used * 100 / wall }'; }
echo "first presented frame: ${first_ms} ms after start (program CPU by then: $(awk -v ns="$app_before" 'BEGIN { printf "%.1f", ns / 1e6 }') ms)"
echo "idle ${idle_seconds} s: program $(percent $((app_after - app_before)) $((t_after - t_before))) % CPU, X server $(percent $((x_after - x_before)) $((t_after - t_before))) % CPU"
echo "peak RSS (window): ${peak_kib} KiB"
echo "exit status after SIGTERM: $status"
