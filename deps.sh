#!/usr/bin/env bash
# The Debian packages each script needs, in lists, and install_missing_packages
# to install those of them that are missing (through sudo when not run as
# root). Sourced by run.sh, web.sh, package.sh, test.sh and bench/; each
# installs only the lists it needs.
set -euo pipefail

# Any build of the program: the compiler and CMake, libpng and zlib, the
# console font the glyphs are made from, and what configuring the manual page
# and the icons needs (gzip is essential; rsvg-convert renders the icons).
catalogue_build_packages=(
  cmake g++ make pkg-config
  libpng-dev zlib1g-dev console-setup-linux
  librsvg2-bin
)
# The window: SDL2, and Xlib to ask whether a window manager runs; libdbus
# to ask whether the desktop's accessibility is on, and ATK with its bridge
# to the accessibility bus for the window's module for screen readers.
catalogue_window_packages=(libsdl2-dev libx11-dev libdbus-1-dev libatk1.0-dev libatk-bridge2.0-dev)
# The web page's build (emscripten brings its Node.js, which looks for the
# system's certificates); python3 serves it; terser makes its scripts small.
catalogue_web_packages=(emscripten ca-certificates python3 node-terser)
# The Debian package: dpkg-buildflags, and dpkg-shlibdeps, which CPack runs
# together with file(1).
catalogue_package_packages=(dpkg-dev file)
# The tests and the benchmarks: GoogleTest and Benchmark; clang's sanitizers
# and libFuzzer; a private X server (xauth for xvfb-run), what types into it
# and what looks at it (xwd), a second keyboard layout (setxkbmap) and
# xdpyinfo; Weston, a Wayland compositor inside that X server, for the window
# on native Wayland; the manual page,
# the desktop entry and the package checked (groff comes with man-db; the
# AppStream metainfo by appstreamcli, the hardening by devscripts'
# hardening-check); the web
# page's tests in Chromium, driven by Playwright from npm (which fetches it
# over HTTPS), and the Nu HTML Checker's Java runtime; GNU time for the
# benchmarks' peak memory; Unicode's data files, which the code page 866
# tables and NFC are checked against (bzip2 unpacks its normalization test),
# the Russian dictionary the letter-pair table is made from (hunspell-ru),
# xclip, which reads and fills the window's clipboard, python3-xlib, which
# plays a clipboard manager taking the window's copy at its end, pdftotext
# (poppler-utils), which reads the page as printed, XTest, through which
# the window benchmarks press keys and time each to its frame; and what a
# screen reader reads the window with: a session bus, the accessibility bus
# (at-spi2-core), pyatspi, Orca and the speech server it speaks through.
catalogue_test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-apps x11-xkb-utils x11-utils
  weston
  man-db desktop-file-utils lintian python3-debian appstream devscripts
  chromium ca-certificates curl default-jre-headless
  time
  unicode-data bzip2 xclip python3-xlib libxtst-dev
  poppler-utils hunspell-ru
  dbus at-spi2-core python3-pyatspi orca speech-dispatcher
)
command -v npm >/dev/null || catalogue_test_packages+=(npm)

install_missing_packages() {
  local missing=()
  for p in "$@"; do
    # Installed, or installed with dpkg's triggers still to run (while another apt works).
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -Eq 'install ok (installed|triggers-)' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "${missing[@]}" >&2
}
