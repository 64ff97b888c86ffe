#!/usr/bin/env bash
# Builds the program in this clone and starts it in a window, in the directory
# you call it from (data.dat and Ctrl+F5's screenshots land there, and relative
# paths are yours): ./run.sh [catalogue options]
set -euo pipefail
clone="$(cd "$(dirname "$0")" && pwd)"
source "$clone/deps.sh"
install_missing_packages "${catalogue_build_packages[@]}" "${catalogue_window_packages[@]}"
# A first build leaves out the tests and the benchmarks (and what they need);
# a build directory that test.sh configured keeps its settings.
first_time=()
[ -f "$clone/build/CMakeCache.txt" ] || first_time=(-DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF)
# What the program says is all the user sees: the build's own lines go to a
# log, shown only when the build fails.
log="$clone/build/run-build.log"
mkdir -p "$clone/build"
[ -x "$clone/build/bin/catalogue" ] || echo "run.sh: building the program (the first time takes a while)" >&2
if ! { cmake -S "$clone" -B "$clone/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${first_time[@]}" &&
       cmake --build "$clone/build" -j"$(nproc)" --target catalogue; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "run.sh: the build failed (all of it: $log)" >&2
  exit 1
fi
exec "$clone/build/bin/catalogue" "$@"
