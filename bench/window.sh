#!/usr/bin/env bash
# The window front end under Xvfb beside DOSBox (Debian's dosbox, started
# empty to its prompt: no DOS program runs in it), the way people run old
# DOS programs today, in one run: time from start to the first frame and to
# the frame each is ready for keys with (medians of interleaved rounds),
# peak memory, threads, CPU while each sits idle and while 200 keys are typed
# into it, and the catalogue's time from a key to its frame, with the ratios.
# Needs build/bin/catalogue, build/bench/first_frame and build/bench/x_keys
# (bench/run.sh builds them); installs dosbox when it is missing.
#   bench/window.sh [IDLE_SECONDS [ROUNDS]]
# Each program's figures are reached by its name (local -n), which shellcheck
# does not follow.
# shellcheck disable=SC2034,SC2154
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle_seconds=${1:-10}
rounds=${2:-7}
source ./deps.sh
install_missing_packages xvfb x11-utils xdotool dosbox

source bench/xvfb.sh
start_xvfb bench/window.sh 91 160
# Both start from the home of their own it makes: no user's settings,
# DOSBox's default configuration written there by the first, uncounted, start.

# What each shows, watched on one row of its window (first_frame's colour
# and row): its first frame, and the frame it is ready for keys with. The
# catalogue's first frame is its screen, ready: the red background half-way
# down. DOSBox first shows its splash (any colour but black half-way down:
# the window is black until then), then its prompt: the blue welcome box a
# quarter down.
ours=("$exe")
ours_first_look=(AA0000 50)
ours_ready_look=(AA0000 50)
dosbox=(dosbox)
dosbox_first_look=(any 50)
dosbox_ready_look=(0000AA 25)

# seen NAME BEGIN LOOK...: the milliseconds from BEGIN to program NAME's
# frame showing LOOK; ends the script when none comes.
seen() {
  local name=$1 begin=$2
  shift 2
  if ! "$watch" "$begin" 30 "$app" "$@"; then
    echo "bench/window.sh: no frame ($*) seen from $name; it said:" >&2
    cat "$dir/$name.out" "$dir/$name.err" >&2
    return 1
  fi
}

# start NAME: starts program NAME (ours or dosbox) in $dir, sets $app, sets
# $first_ms to its first frame and $ready_ms to the frame it is ready for
# keys with, and $first_cpu_ms and $ready_cpu_ms to the CPU it had used by
# each.
start() {
  local -n command=$1 first_look=${1}_first_look ready_look=${1}_ready_look
  local begin
  begin=$(date +%s%N)
  (cd "$dir" && exec "${command[@]}" >"$dir/$1.out" 2>"$dir/$1.err") &
  app=$!
  first_ms=$(seen "$1" "$begin" "${first_look[@]}") || exit 1
  first_cpu_ms=$(cpu_ms "$app")
  if [ "${first_look[*]}" = "${ready_look[*]}" ]; then
    ready_ms=$first_ms ready_cpu_ms=$first_cpu_ms
  else
    ready_ms=$(seen "$1" "$begin" "${ready_look[@]}") || exit 1
    ready_cpu_ms=$(cpu_ms "$app")
  fi
}

stop() {
  kill -TERM "$app" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.02; done
  kill -KILL "$app" 2>/dev/null || true
  status=0
  wait "$app" 2>/dev/null || status=$?
  app=
}

# Uncounted: DOSBox writes its configuration, both get into the page cache.
for name in ours dosbox; do start $name; stop; done
for name in ours dosbox; do
  declare "${name}_frames=" "${name}_cpus=" "${name}_readies=" "${name}_ready_cpus="
done
# round NAME: one start of NAME, its figures added to its lists.
round() {
  local -n frames=${1}_frames cpus=${1}_cpus readies=${1}_readies ready_cpus=${1}_ready_cpus
  start "$1"
  frames+=" $first_ms" cpus+=" $first_cpu_ms" readies+=" $ready_ms" ready_cpus+=" $ready_cpu_ms"
  stop
}
for _ in $(seq 1 "$rounds"); do
  round ours
  round dosbox
done

# 200 keys: five whole entries typed into the catalogue (N, then each field
# and Enter; each entry drawn into the list after its last field), the same
# keys at DOS's prompt (each line a command it does not know). In the
# catalogue each key is timed to the frame that shows it, watched on the
# entry line's bottom pixel row, where its cursor (_) moves with each key
# (screen row 467 of 480).
typed_keys=$(for i in 1 2 3 4 5; do printf 'N%s\nMilk 2.5%% fa\n10d\n2 weeks\nDairy Co\n+4\n' "$i"; done; echo .)
typed_keys=${typed_keys%.}  # the last Enter kept
ours_typed_row=97.3
dosbox_typed_row=none

# idle NAME: after its first frame, CPU while idle, then while 200 keys are
# typed into it (5 ms apart, through XTest), peak memory and threads.
idle() {
  local -n typed_row=${1}_typed_row
  start "$1"
  local app_before x_before t_before app_after x_after t_after
  sleep 1  # past the start, into the idle state
  app_before=$(cpu_ns "$app"); x_before=$(cpu_ns "$xvfb"); t_before=$(date +%s%N)
  sleep "$idle_seconds"
  app_after=$(cpu_ns "$app"); x_after=$(cpu_ns "$xvfb"); t_after=$(date +%s%N)
  idle_percent=$(awk -v u=$((app_after - app_before)) -v w=$((t_after - t_before)) 'BEGIN { printf "%.3f", u * 100 / w }')
  x_percent=$(awk -v u=$((x_after - x_before)) -v w=$((t_after - t_before)) 'BEGIN { printf "%.3f", u * 100 / w }')
  local window
  window=$(xdotool search --sync --onlyvisible --pid "$app" | head -n 1)
  xdotool windowfocus --sync "$window"
  app_before=$(cpu_ns "$app")
  typing=$("$keys" "$window" type 5 "$typed_row" "$typed_keys")
  sleep 0.5  # the last keys drawn
  typing_ms=$(awk -v ns=$(($(cpu_ns "$app") - app_before)) 'BEGIN { printf "%.0f", ns / 1e6 }')
  peak_kib=$(awk '/^VmHWM/ { print $2 }' "/proc/$app/status")
  threads=$(find "/proc/$app/task" -mindepth 1 -maxdepth 1 | wc -l)
  thread_names=$(cat "/proc/$app"/task/*/comm | tr '\n' ' ')
  stop
}
idle ours
ours_idle=$idle_percent ours_x=$x_percent ours_peak=$peak_kib ours_threads=$threads ours_status=$status
ours_typing=$typing_ms ours_typed=$typing ours_thread_names=$thread_names
idle dosbox
dosbox_idle=$idle_percent dosbox_x=$x_percent dosbox_peak=$peak_kib dosbox_threads=$threads
dosbox_typing=$typing_ms

ours_first=$(median <<<"${ours_frames# }")
dosbox_first=$(median <<<"${dosbox_frames# }")
ours_cpu=$(median <<<"${ours_cpus# }")
dosbox_cpu=$(median <<<"${dosbox_cpus# }")
ours_ready=$(median <<<"${ours_readies# }")
dosbox_ready=$(median <<<"${dosbox_readies# }")
ours_ready_cpu=$(median <<<"${ours_ready_cpus# }")
dosbox_ready_cpu=$(median <<<"${dosbox_ready_cpus# }")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print (a > 0 ? "-" : "=") }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo "Xvfb 1920 x 1080; the catalogue's window opens at 1280 x 960, DOSBox's at 640 x 400"
printf '%-34s %12s %12s %10s\n' "figure" "catalogue" "DOSBox" "ratio"
printf '%-34s %12s %12s %10s\n' "first frame, ms (median of $rounds)" "$ours_first" "$dosbox_first" "$(ratio "$ours_first" "$dosbox_first")"
printf '%-34s %12s %12s %10s\n' "CPU by the first frame, ms" "$ours_cpu" "$dosbox_cpu" "$(ratio "$ours_cpu" "$dosbox_cpu")"
printf '%-34s %12s %12s %10s\n' "ready for keys, ms (median of $rounds)" "$ours_ready" "$dosbox_ready" "$(ratio "$ours_ready" "$dosbox_ready")"
printf '%-34s %12s %12s %10s\n' "CPU by ready for keys, ms" "$ours_ready_cpu" "$dosbox_ready_cpu" "$(ratio "$ours_ready_cpu" "$dosbox_ready_cpu")"
printf '%-34s %12s %12s %10s\n' "peak RSS (VmHWM), MiB" "$(mib "$ours_peak")" "$(mib "$dosbox_peak")" "$(ratio "$ours_peak" "$dosbox_peak")"
printf '%-34s %12s %12s %10s\n' "threads" "$ours_threads" "$dosbox_threads" "$(ratio "$ours_threads" "$dosbox_threads")"
printf '%-34s %12s %12s %10s\n' "idle ${idle_seconds} s: CPU %" "$ours_idle" "$dosbox_idle" "$(ratio "$ours_idle" "$dosbox_idle")"
printf '%-34s %12s %12s %10s\n' "idle ${idle_seconds} s: X server CPU %" "$ours_x" "$dosbox_x" "$(ratio "$ours_x" "$dosbox_x")"
printf '%-34s %12s %12s %10s\n' "CPU for 200 typed keys, ms" "$ours_typing" "$dosbox_typing" "$(ratio "$ours_typing" "$dosbox_typing")"
echo "first frames, ms: catalogue${ours_frames}; DOSBox (its splash)${dosbox_frames}"
echo "ready for keys, ms: catalogue (its first frame)${ours_readies}; DOSBox (its prompt)${dosbox_readies}"
echo "catalogue's threads: ${ours_thread_names% }"
echo "catalogue, typing: $ours_typed"
echo "catalogue's exit status after SIGTERM: $ours_status"
echo "aims: peak RSS < 20 MiB, ready for keys < 0.8x DOSBox's, idle CPU 0"
