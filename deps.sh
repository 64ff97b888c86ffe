#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Sourced by run.sh and test.sh; uses sudo when not run as root.
set -euo pipefail

catalogue_packages=(
  clang libclang-rt-14-dev
  cmake g++ make pkg-config
  dpkg-dev file desktop-file-utils man-db
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils x11-apps x11-xkb-utils libx11-dev
  librsvg2-bin            # renders the icons (a build step)
  lintian python3-debian  # check the Debian package (tests)
)
# The web page's build and its tests in a browser (web.sh, test.sh).
catalogue_web_packages=(emscripten chromium)
command -v npm >/dev/null || catalogue_web_packages+=(npm)

install_missing_packages() {
  local missing=()
  for p in "$@"; do
    # Installed, or installed with dpkg's triggers still to run (while another apt works).
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -Eq 'install ok (installed|triggers-)' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "${missing[@]}"
}

install_missing_packages "${catalogue_packages[@]}"
