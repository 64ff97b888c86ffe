#!/usr/bin/env bash
# The committed code page tables are what the generator makes now from
# Python's codecs and Debian's hunspell-ru dictionary (skipped, status 77,
# where that is not installed).
# Usage: code_page_tables_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
dictionary=/usr/share/hunspell/ru_RU.dic
if [ ! -r "$dictionary" ]; then
  echo "hunspell-ru is not installed: skipped"
  exit 77
fi
made=$(mktemp)
trap 'rm -f "$made"' EXIT
python3 "$source_dir/tools/make_unicode_tables.py" --code-pages "$dictionary" > "$made"
if ! cmp -s "$made" "$source_dir/frontends/text/code_page_tables.cpp"; then
  echo "frontends/text/code_page_tables.cpp differs from what tools/make_unicode_tables.py makes:"
  diff "$source_dir/frontends/text/code_page_tables.cpp" "$made" | head -20
  echo "run: tools/make_unicode_tables.py --code-pages $dictionary > frontends/text/code_page_tables.cpp"
  exit 1
fi
