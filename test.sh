#!/usr/bin/env bash
# Builds everything and runs every test: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
install_missing_packages "${catalogue_build_packages[@]}" "${catalogue_window_packages[@]}" \
  "${catalogue_package_packages[@]}" "${catalogue_test_packages[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATALOGUE_WERROR=ON \
  -DCATALOGUE_TESTS=ON -DCATALOGUE_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
tests/docs/run_sh_test.sh "$PWD/run.sh"

# The Debian package from its release build (hardened, in build-deb): lintian
# and its contents; the same bytes from two clones built apart; then installed with apt, started from its desktop entry
# and purged (skipped when not root).
./package.sh >/dev/null
tests/docs/package_test.sh build-deb
tests/docs/reproducible_test.sh "$PWD"
tests/docs/install_test.sh "$(ls -t build-deb/catalogue_*.deb | head -n 1)" || [ $? -eq 77 ]

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer:
# any report fails its test. Mesa's software GL driver, which SDL loads under
# Xvfb, is unloaded at exit while its allocations are reachable only from its
# own data; held resident, they stay reachable instead of showing as leaks of
# an unknown library.
# Built once with g++ and once with clang, whose sanitizers see different things.
gl_driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
for preset in asan asan-clang; do
  cmake --preset "$preset" -DCATALOGUE_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  LD_PRELOAD=$gl_driver ctest --preset "$preset" -j"$(nproc)"
done

# A minute of whole-session fuzzing (clang's libFuzzer), from the kept seeds.
./tests/fuzz/fuzz.sh 60

# The web page: ./web.sh as the README has it (quiet build, the page served
# compressed), then driven in Debian's Chromium (tests/frontends/web).
tests/docs/web_sh_test.sh "$PWD/web.sh"
(cd tests/frontends/web && npm ci --no-audit --no-fund --loglevel=error && node --test)
