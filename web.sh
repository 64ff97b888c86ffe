#!/usr/bin/env bash
# Builds the program as a web page and serves it on this machine:
#   ./web.sh [PORT]     build, then serve http://127.0.0.1:PORT/ (8000 unless given)
#   ./web.sh build      only build; the page is then build-web/bin/index.html
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
# No window and no browser: the host build makes only the font generator.
install_missing_packages "${catalogue_build_packages[@]}" "${catalogue_web_packages[@]}"
# Emscripten's tools look for their Node modules here when Node is not Debian's.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The font table is generated on this machine, by the tool built for it.
cmake -S . -B build-host -DCMAKE_BUILD_TYPE=Release \
  -DCATALOGUE_WINDOW=OFF -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF >/dev/null
cmake --build build-host -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target psf2cp866
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DCATALOGUE_WINDOW=OFF -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF \
  -DCATALOGUE_FONT_GENERATOR="$PWD/build-host/tools/psf2cp866" >/dev/null
cmake --build build-web -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target web_page

[ "${1:-}" = build ] && exit 0
port="${1:-8000}"
echo "Serving the catalogue on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/bin "$port"
