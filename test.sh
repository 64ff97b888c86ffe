#!/usr/bin/env bash
# Builds everything and runs every test: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATALOGUE_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer:
# any report fails its test.
cmake --preset asan -DCATALOGUE_WERROR=ON >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)"

# A minute of whole-session fuzzing (clang's libFuzzer), from the kept seeds.
./tests/fuzz/fuzz.sh 60
