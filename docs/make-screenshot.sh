#!/usr/bin/env bash
# Makes the README's picture of the program from a scripted session:
#   docs/make-screenshot.sh [CATALOGUE [OUTPUT.png]]
# CATALOGUE is the executable to run (by default it builds build/bin/catalogue),
# OUTPUT the picture (by default docs/screen.png). The tests run it and compare
# its picture with the committed one, so that one never goes stale.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -ge 1 ]; then
  catalogue="$1"
else
  cmake -S "$here/.." -B "$here/../build" >/dev/null
  cmake --build "$here/../build" --target catalogue >/dev/null
  catalogue="$here/../build/bin/catalogue"
fi
output="${2:-$here/screen.png}"

# One entry: its six fields, each ended by Enter.
entry() { printf 'n'; for field in "$@"; do printf '%s\r' "$field"; done; }
# Text typed in the window arrives as code page 866 bytes.
cp866() { printf '%s' "$1" | iconv -f UTF-8 -t CP866; }

{
  entry 1 Milk 10d 1w Dairy +4
  entry 2 Tea 2y 1y Ceylon 20
  entry 3 "$(cp866 'Молоко')" 7d 3d "$(cp866 'Вологда')" +6
  entry 4 Butter 60d 1m Dairy -5
  entry 5 "Apple juice" 1y 6m Orchard 15
  printf 'q'                             # sort by name
  printf 'n6\rHonw\bey'                  # typing the next name, one slip taken back
} | "$catalogue" --keys - --screenshot "$output"
