#!/usr/bin/env bash
# Installs the Debian package with apt as a user would, starts the program
# from its desktop entry on a private X display, quits it with its X key,
# then purges the package:
#   install_test.sh DEB
# Afterwards nothing of the package is left on the machine: none of the
# files and folders it alone installed (as dpkg -L listed them), no dpkg
# records, no new file named after it. Needs root; exits 77 (skipped) when
# not root, or when a catalogue package is on the machine already (not ours
# to remove).
set -euo pipefail
deb="$(realpath "$1")"

[ "$(id -u)" -eq 0 ] || { echo "install_test.sh: installing needs root; skipped" >&2; exit 77; }
# One such test at a time on a machine: they install the same package.
exec 9>/run/lock/catalogue-install-test.lock
flock 9
if dpkg-query -W catalogue >/dev/null 2>&1; then
  echo "install_test.sh: a catalogue package is on this machine already; skipped" >&2
  exit 77
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work="$(mktemp -d)"
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@" >"$work/apt.log" 2>&1; }
cleanup() {
  dpkg-query -W catalogue >/dev/null 2>&1 && apt purge catalogue
  rm -rf "$work"
}
trap cleanup EXIT
touch "$work/before"

apt install --no-install-recommends "$deb" || { cat "$work/apt.log" >&2; echo "FAIL: apt-get install" >&2; exit 1; }
dpkg-query -W -f='${Status}' catalogue | grep -qx 'install ok installed' || fail "not installed after apt-get install"
dpkg -L catalogue >"$work/listed"
# What the package alone brought: its files, and folders no other package has.
while read -r path; do
  if [ ! -d "$path" ] || [ "$(dpkg -S "$path" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | grep -cv '^ *catalogue$')" -eq 0 ]; then
    echo "$path"
  fi
done <"$work/listed" >"$work/own"
grep -qx /usr/bin/catalogue "$work/own" || fail "dpkg -L does not list /usr/bin/catalogue"

# The desktop entry as the desktop runs it: its Exec line (without field
# codes), from the home folder, with its icon in the icon theme.
entry=/usr/share/applications/catalogue.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the installed $entry"
# The main group's Exec, not its action's.
exec_line="$(sed -n '/^\[Desktop Entry\]$/,/^\[Desktop Action/s/^Exec=//p' "$entry" | sed 's/ *%[fFuUick]//g')"
icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 16x16 48x48 256x256 scalable; do
  ls /usr/share/icons/hicolor/$size/apps/"$icon".* >/dev/null 2>&1 || fail "no $size icon '$icon' in the icon theme"
done
mkdir "$work/home"
export exec_line
if ! HOME="$work/home" xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
    set -euo pipefail
    cd "$HOME"
    read -ra command <<<"$exec_line"
    "${command[@]}" 2>"$HOME/stderr" &
    program=$!
    window="$(timeout 30 xdotool search --sync --onlyvisible --name "^catalogue$" | head -n 1)"
    xdotool windowfocus --sync "$window" key x
    timeout 30 tail --pid="$program" -f /dev/null
    wait "$program"
  ' >"$work/run.log" 2>&1; then
  fail "started from its desktop entry, the program did not show its window and quit on X:
$(cat "$work/run.log" "$work/home/stderr" 2>/dev/null)"
fi

apt purge catalogue || { cat "$work/apt.log" >&2; fail "apt-get purge"; }
dpkg-query -W catalogue >/dev/null 2>&1 && fail "dpkg still knows catalogue after the purge"
while read -r path; do
  [ -e "$path" ] && fail "$path is left after the purge"
done <"$work/own"
left="$(find /usr /etc /var /opt -xdev -path /var/tmp -prune -o -newer "$work/before" -name '*catalogue*' -print 2>/dev/null || true)"
[ -z "$left" ] || fail "files named after the package are left after the purge:
$left"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed installing $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): installed with apt, started from its desktop entry, purged without a trace"
