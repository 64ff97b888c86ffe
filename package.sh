#!/usr/bin/env bash
# Builds the Debian package: ./package.sh   (writes build-deb/catalogue_VERSION_ARCH.deb)
# A release build of the program alone, without the tests and the benchmarks,
# hardened as Debian builds its packages: the flags are dpkg-buildflags' with
# every hardening feature on (PIE, stack protector, _FORTIFY_SOURCE, relro,
# bindnow), and the two Debian 12's dpkg-buildflags leaves out: stack clash
# protection and control-flow protection.
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
install_missing_packages "${catalogue_build_packages[@]}" "${catalogue_window_packages[@]}" \
  "${catalogue_package_packages[@]}"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
CXXFLAGS="$CXXFLAGS -fstack-clash-protection -fcf-protection"
# Reproducible: the same sources give the same bytes wherever they are built.
# The folder is mapped away from what the compiler writes, and every time in
# the package (its files' dates, the manual's and the changelog's) is the last
# commit's, unless the caller set one.
CXXFLAGS="$CXXFLAGS -ffile-prefix-map=$PWD=."
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi
# CMake has no place for CPPFLAGS (where _FORTIFY_SOURCE is): it goes with the
# compiler's flags. Given on every run, so that a kept build-deb follows them.
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCATALOGUE_TESTS=OFF -DCATALOGUE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build build-deb -j"$(nproc)" --target package
