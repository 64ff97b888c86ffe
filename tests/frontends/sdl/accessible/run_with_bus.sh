#!/usr/bin/env bash
# Runs a test of what screen readers get inside a session bus of its own:
#   run_with_bus.sh TEST.py ARGS...
# Skipped (status 77) only where the tools cannot be had: dbus-run-session,
# Debian's python3 with pyatspi.
set -euo pipefail
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session (dbus) is not installed"; exit 77; }
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
# No accessibility settings of whoever runs the tests, no D-Bus activation
# of a settings daemon: a home of the test's own.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_RUNTIME_DIR="$home/run" GSETTINGS_BACKEND=memory
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
status=0
dbus-run-session -- "$python" "$@" || status=$?
exit "$status"
