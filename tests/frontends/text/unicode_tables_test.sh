#!/usr/bin/env bash
# The committed Unicode tables are what the generator makes from Debian's
# unicode-data now (skipped, status 77, where that is not installed).
# Usage: unicode_tables_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
data=/usr/share/unicode
if [ ! -r "$data/UnicodeData.txt" ] || [ ! -r "$data/CompositionExclusions.txt" ]; then
  echo "unicode-data is not installed: skipped"
  exit 77
fi
made=$(mktemp)
trap 'rm -f "$made"' EXIT
python3 "$source_dir/tools/make_unicode_tables.py" "$data" > "$made"
if ! cmp -s "$made" "$source_dir/frontends/text/unicode_tables.cpp"; then
  echo "frontends/text/unicode_tables.cpp differs from what tools/make_unicode_tables.py makes:"
  diff "$source_dir/frontends/text/unicode_tables.cpp" "$made" | head -20
  echo "run: tools/make_unicode_tables.py $data > frontends/text/unicode_tables.cpp"
  exit 1
fi
