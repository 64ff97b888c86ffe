#!/usr/bin/env bash
# Builds the program and starts it in a window: ./run.sh [catalogue options]
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target catalogue
exec ./build/bin/catalogue "$@"
