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

# What the build says goes to a log, shown only when it fails.
mkdir -p build-web
log="$PWD/build-web/web-build.log"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
[ -f build-web/bin/index.html ] || echo "web.sh: building the page (the first time takes a while)" >&2
# The font table is generated on this machine, by the tool built for it.
if ! { cmake -S . -B build-host -DCMAKE_BUILD_TYPE=Release \
         -DCATALOGUE_WINDOW=OFF -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF &&
       cmake --build build-host -j"$jobs" --target psf2cp866 &&
       emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
         -DCATALOGUE_WINDOW=OFF -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF \
         -DCATALOGUE_FONT_GENERATOR="$PWD/build-host/tools/psf2cp866" &&
       cmake --build build-web -j"$jobs" --target web_page; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "web.sh: the build failed (all of it: $log)" >&2
  exit 1
fi

page="$PWD/build-web/bin/index.html"
if [ "${1:-}" = build ]; then
  echo "The page is $page: open it in a browser, put it on any web server," \
       "or serve it here with ./web.sh [PORT]."
  exit 0
fi
exec python3 frontends/web/serve_page.py build-web/bin "${1:-8000}"
