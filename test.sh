#!/usr/bin/env bash
# Builds everything and runs every test: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATALOGUE_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The web page, driven in Debian's Chromium (tests/web).
./web.sh build
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node --test)
