#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as a user
# would meet it:
#   package_test.sh BUILD_DIR VERSION
# - its control fields (name, version, section, maintainer, description);
# - its files: exactly the executable, the manual page, the desktop entry and
#   the icons, nothing else;
# - its Depends: one package for each shared library the executable names
#   (each the owner of that library here), and no other;
# - the executable in it runs and reports the package's version, and the
#   manual page in it carries the same version.
set -euo pipefail
build="$1" version="$2"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in $work" >&2; exit 1; }
deb="${debs[0]}"
arch="$(dpkg --print-architecture)"
[ "$(basename "$deb")" = "catalogue_${version}_${arch}.deb" ] ||
  fail "file name $(basename "$deb"), expected catalogue_${version}_${arch}.deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = catalogue ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Section)" ] || fail "no Section"
field Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "Maintainer '$(field Maintainer)' is not NAME <ADDRESS>"
[ -n "$(field Description | sed -n 1p)" ] || fail "no short description"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long description"
if field Description | awk 'length > 80 { bad = 1 } END { exit !bad }'; then
  fail "a description line is longer than 80 characters"
fi

# Files.
expected_files="./usr/bin/catalogue
./usr/share/applications/catalogue.desktop
./usr/share/icons/hicolor/128x128/apps/catalogue.png
./usr/share/icons/hicolor/32x32/apps/catalogue.png
./usr/share/icons/hicolor/48x48/apps/catalogue.png
./usr/share/icons/hicolor/64x64/apps/catalogue.png
./usr/share/man/man1/catalogue.1.gz"
actual_files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)"
[ "$actual_files" = "$expected_files" ] ||
  fail "files differ from the expected list:
$(diff <(echo "$expected_files") <(echo "$actual_files") || true)"
if dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1 } END { exit !bad }'; then
  fail "files not owned by root"
fi
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/catalogue" && $1 != "-rwxr-xr-x" { exit 1 }' ||
  fail "usr/bin/catalogue is not mode 755"

dpkg-deb -x "$deb" "$work/root"
binary="$work/root/usr/bin/catalogue"

# Depends: the owners of the libraries the executable names, nothing more.
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
needed_packages=()
while read -r library; do
  owner="$(dpkg -S "*/$multiarch/$library" 2>/dev/null | sed -n '1s/:.*//p')"
  [ -n "$owner" ] || { fail "no package owns $library here"; continue; }
  needed_packages+=("$owner")
done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ ${#needed_packages[@]} -gt 0 ] || fail "the executable names no shared library"

depends="$(field Depends)"
depends_names="$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -v '^$' | LC_ALL=C sort -u)"
needed_names="$(printf '%s\n' "${needed_packages[@]}" | LC_ALL=C sort -u)"
[ "$depends_names" = "$needed_names" ] ||
  fail "Depends ($depends) is not the owners of the linked libraries:
$(diff <(echo "$needed_names") <(echo "$depends_names") || true)"

# One version everywhere.
[ "$("$binary" --version)" = "catalogue $version" ] ||
  fail "the packaged executable says '$("$binary" --version 2>&1)', expected 'catalogue $version'"
zcat "$work/root/usr/share/man/man1/catalogue.1.gz" | grep -q "^\.TH CATALOGUE 1 .*\"catalogue $version\"" ||
  fail "the manual page does not name version $version"
# The stripped executable still runs a session.
(cd "$work" && printf 'n1\rMilk\r10d\r2w\rDairy\r+4\rsx' | "$binary" --keys -) ||
  fail "the packaged executable failed a session"
cmp -s <(printf '1 Milk10d 2wDairy +4\r\n') "$work/data.dat" ||
  fail "the packaged executable saved '$(od -An -c "$work/data.dat" 2>&1)'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): Depends: $depends"
