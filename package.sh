#!/usr/bin/env bash
# Builds the Debian package: ./package.sh   (writes build-deb/catalogue_VERSION_ARCH.deb)
# A release build of the program alone, without the tests and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)" --target package
