#!/usr/bin/env bash
# Checks the Debian package of a package build (./package.sh makes build-deb)
# as Debian and a user would meet it:
#   package_test.sh BUILD_DIR
# - lintian: no error, no warning, no hardening feature missing;
# - its control fields (name, version, section, maintainer, description);
# - its files: exactly the executable, its window module and the window's
#   accessibility module, the manual page,
#   the desktop entry, the AppStream metainfo, the icons, the copyright file
#   and the changelog, nothing else;
# - the metainfo as software centres read it (appstreamcli, pedantic, no
#   error or warning), naming the desktop entry and the icon shipped;
# - the executable and the modules hardened as hardening-check sees it
#   (its control-flow line aside: Debian 12's start files carry no CET note);
# - the copyright file in the machine-readable form, with the licence of
#   LICENSE and the origin of the glyphs; the changelog of this version;
# - its Depends: one package for each shared library the executable or a
#   module names (each the owner of that library here), and no other;
# - the executable in it runs and reports the package's version, and the
#   manual page in it carries the same version; opening a window, it loads
#   the module in it.
set -euo pipefail
build="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version="$(cache_value CMAKE_PROJECT_VERSION)"
font="$(basename "$(cache_value CATALOGUE_FONT_FILE)")"
[ -n "$version" ] && [ -n "$font" ] || { echo "FAIL: $build is not a configured build" >&2; exit 1; }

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

# lintian, as Debian's archive runs it. Missing hardening features are only
# information to lintian: they fail here too.
lintian_status=0
lintian_report="$(lintian -I --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1)" || lintian_status=$?
lintian_report="$(grep -v '^running with root privileges' <<<"$lintian_report" || true)"
[ "$lintian_status" -eq 0 ] || fail "lintian rejects the package:
$lintian_report"
if grep -q 'hardening-no-' <<<"$lintian_report"; then
  fail "lintian finds hardening missing:
$(grep 'hardening-no-' <<<"$lintian_report")"
fi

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
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
module="usr/lib/$multiarch/catalogue/window_sdl.so"
accessible_module="usr/lib/$multiarch/catalogue/accessible_atk.so"
icon_sizes="16 24 32 48 64 128 256"
expected_files="$({
  echo ./usr/bin/catalogue
  echo "./$module"
  echo "./$accessible_module"
  echo ./usr/share/applications/catalogue.desktop
  echo ./usr/share/metainfo/org.example.catalogue.metainfo.xml
  echo ./usr/share/doc/catalogue/changelog.gz
  echo ./usr/share/doc/catalogue/copyright
  for size in $icon_sizes; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/catalogue.png"; done
  echo ./usr/share/icons/hicolor/scalable/apps/catalogue.svg
  echo ./usr/share/man/man1/catalogue.1.gz
} | LC_ALL=C sort)"
actual_files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)"
[ "$actual_files" = "$expected_files" ] ||
  fail "files differ from the expected list:
$(diff <(echo "$expected_files") <(echo "$actual_files") || true)"
if dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1 } END { exit !bad }'; then
  fail "files not owned by root"
fi
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/catalogue" && $1 != "-rwxr-xr-x" { exit 1 }' ||
  fail "usr/bin/catalogue is not mode 755"
for shared in "$module" "$accessible_module"; do
  dpkg-deb -c "$deb" | awk -v m="./$shared" '$6 == m && $1 != "-rw-r--r--" { exit 1 }' ||
    fail "$shared is not mode 644"
done

dpkg-deb -x "$deb" "$work/root"
binary="$work/root/usr/bin/catalogue"
doc="$work/root/usr/share/doc/catalogue"

# Each icon is the size its folder names.
for size in $icon_sizes; do
  icon="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/catalogue.png"
  file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is $(file -b "$icon")"
done

# The metainfo: valid to the pedantic validator (notes allowed, nothing
# worse), its launchable the desktop entry shipped, its icon the one shipped.
metainfo="$work/root/usr/share/metainfo/org.example.catalogue.metainfo.xml"
validation="$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1)" ||
  fail "appstreamcli rejects the metainfo:
$validation"
grep -Eq '^[EW]:' <<<"$validation" && fail "appstreamcli finds errors or warnings:
$validation"
grep -q '<launchable type="desktop-id">catalogue.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch catalogue.desktop"
grep -q "<release version=\"$version\"" "$metainfo" ||
  fail "the metainfo's release is not version $version"
grep -q '<icon type="stock">catalogue</icon>' "$metainfo" ||
  fail "the metainfo's icon is not the catalogue icon"

# Hardened: every check hardening-check makes passes but the control-flow
# one, which Debian 12's C start files (without a CET note) cannot pass. The
# accessibility module calls no C library function _FORTIFY_SOURCE guards
# itself: what it has of them are the copies and fills of whole objects and
# of the standard library's strings (memcpy, memset), which go to the plain
# functions and which hardening-check counts as unguarded, so its fortify
# check is left out there.
for elf in "$work/root/usr/bin/catalogue" "$work/root/$module" "$work/root/$accessible_module"; do
  skip=(--nocfprotection)
  [ "$elf" = "$work/root/$accessible_module" ] && skip+=(--nofortify)
  hardening="$(hardening-check "${skip[@]}" "$elf" 2>&1)" ||
    fail "hardening-check finds $(basename "$elf") not hardened:
$hardening"
done

# The copyright file, read by Debian's own parser of the machine-readable
# form: the program under the licence of LICENSE; the glyphs from the font
# this build used, quoting that font package's copyright file word for word;
# the Unicode tables under Unicode's data licence; every stanza a source file.
/usr/bin/python3 - "$doc/copyright" "$source_dir/LICENSE" "$font" \
  /usr/share/doc/console-setup-linux/copyright <<'PYTHON' || fail "the copyright file is wrong (above)"
import glob, os, re, sys
from debian.copyright import Copyright
copyright_path, license_path, font, font_copyright_path = sys.argv[1:]
words = lambda text: " ".join(text.split())
with open(copyright_path, encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
problems = []
program = copyright.find_files_paragraph("catalogue/main.cpp")
if program is None or program.license.synopsis != "Expat":
    problems.append("the program's files are not under the Expat (MIT) licence")
expat = [p for p in copyright.all_license_paragraphs() if p.license.synopsis == "Expat"]
with open(license_path, encoding="utf-8") as f:
    license_text = f.read().split("\n", 2)[2]  # below the "MIT License" heading
if len(expat) != 1 or words(expat[0].license.text) != words(license_text):
    problems.append("the Expat licence text is not LICENSE's")
glyphs = copyright.find_files_paragraph("tools/psf2cp866.cpp")
if glyphs is None or glyphs.license.synopsis != "Expat and public-domain":
    problems.append("the glyphs' generator does not say the glyphs are in the public domain")
else:
    comment = words(glyphs.comment or "")
    if font not in comment:
        problems.append(f"the glyphs' origin does not name {font}, the font of this build")
    with open(font_copyright_path, encoding="utf-8") as f:
        font_copyright = words(f.read())
    quotes = re.findall(r'"([^"]+)"', comment)
    if not quotes or any(q not in font_copyright for q in quotes):
        problems.append(f"what it quotes is not in {font_copyright_path}")
# Every Files stanza names files of the source tree, not of a build.
source_dir = os.path.dirname(license_path)
for paragraph in copyright.all_files_paragraphs():
    for pattern in paragraph.files:
        if pattern != "*" and not glob.glob(os.path.join(source_dir, pattern)):
            problems.append(f"the stanza for {pattern} names no file of the source tree")
# The Unicode data the text tables come from, under the licence Debian's
# unicode-data states for it, quoted word for word.
tables = copyright.find_files_paragraph("frontends/text/unicode_tables.cpp")
if tables is None or tables.license.synopsis != "Unicode-data":
    problems.append("the Unicode tables are not under Unicode's data licence")
else:
    unicode_text = [p for p in copyright.all_license_paragraphs() if p.license.synopsis == "Unicode-data"]
    with open("/usr/share/doc/unicode-data/copyright", encoding="utf-8") as f:
        unicode_copyright = words(f.read())
    notice = words(unicode_text[0].license.text) if unicode_text else ""
    permission = notice[notice.find("Permission is hereby granted"):]
    if not unicode_text or not permission.startswith("Permission") or permission not in unicode_copyright:
        problems.append("the Unicode licence is not the one /usr/share/doc/unicode-data/copyright states")
for problem in problems:
    print("FAIL:", problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON

# The changelog's newest entry is this version's; it and the manual page are
# compressed as Debian wants (no file name or time stamp in the gzip header).
zcat "$doc/changelog.gz" >"$work/changelog"
changelog_version="$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1 || true)"
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's newest entry is version '$changelog_version', expected $version"
for gz in "$doc/changelog.gz" "$work/root/usr/share/man/man1/catalogue.1.gz"; do
  header="$(od -An -tx1 -N8 "$gz" | tr -d ' ')"
  [ "${header:6:2}" = 00 ] && [ "${header:8:8}" = 00000000 ] ||
    fail "$(basename "$gz") has a name or time stamp in its gzip header ($header)"
done

# Depends: the owners of the libraries the executable and the modules name,
# nothing more.
needed_packages=()
while read -r library; do
  owner="$(dpkg -S "*/$multiarch/$library" 2>/dev/null | sed -n '1s/:.*//p')"
  [ -n "$owner" ] || { fail "no package owns $library here"; continue; }
  needed_packages+=("$owner")
done < <(readelf -d "$binary" "$work/root/$module" "$work/root/$accessible_module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
[ ${#needed_packages[@]} -gt 0 ] || fail "the executable names no shared library"
readelf -d "$binary" | grep -q 'NEEDED.*libSDL2' && fail "the executable itself needs SDL"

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
# Asked for a window without a display, it loads the packaged module, which
# loads SDL, before it says there is no display.
loaded="$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "$binary" 2>&1 >/dev/null || true)"
module_seen="$work/root/usr/bin/../${module#usr/}"  # as the executable finds it
grep -q "file=$module_seen .*dynamically loaded" <<<"$loaded" ||
  fail "the packaged executable did not load $module: $(grep -v '^ *[0-9]*:' <<<"$loaded")"
grep -q "file=libSDL2.*needed by $module_seen" <<<"$loaded" ||
  fail "the packaged module did not load SDL"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): Depends: $depends"
