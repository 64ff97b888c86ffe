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
# Standard output is the program's: the build talks on standard error.
cmake -S "$clone" -B "$clone/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${first_time[@]}" >/dev/null
cmake --build "$clone/build" -j"$(nproc)" --target catalogue >&2
exec "$clone/build/bin/catalogue" "$@"
