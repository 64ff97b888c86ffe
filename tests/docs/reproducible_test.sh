#!/usr/bin/env bash
# The Debian package is reproducible: two clones of the same commit, in
# folders of different names and depths, built by ./package.sh at different
# moments, give the same bytes.
#   reproducible_test.sh SOURCE_DIR   (a git checkout; its HEAD is built)
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone -q "$source_dir" "$work/a"
mkdir -p "$work/another/deeper"
git clone -q "$source_dir" "$work/another/deeper/clone-b"
build() { (cd "$1" && ./package.sh >"$1.log" 2>&1) || { cat "$1.log" >&2; exit 1; }; }
build "$work/a"
sleep 1  # a second later: no time of the build may reach the package
build "$work/another/deeper/clone-b"
first=("$work"/a/build-deb/catalogue_*.deb)
second=("$work"/another/deeper/clone-b/build-deb/catalogue_*.deb)
if ! cmp -s "${first[0]}" "${second[0]}"; then
  echo "FAIL: two builds of $(git -C "$source_dir" rev-parse --short HEAD) differ:" >&2
  cmp "${first[0]}" "${second[0]}" >&2 || true
  exit 1
fi
echo "reproducible: $(basename "${first[0]}") built twice, the same $(stat -c %s "${first[0]}") bytes"
