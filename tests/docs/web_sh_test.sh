#!/usr/bin/env bash
# The README's ./web.sh as a user meets it: `./web.sh build` says one line,
# where the page is and how to serve it (the build talks only into its log,
# shown when it fails; a first build says that it takes a while); `./web.sh PORT` serves the page, gzip-compressed to a
# browser that takes it, as it is to one that does not.
#   tests/docs/web_sh_test.sh WEB_SH
set -euo pipefail
web_sh="$1"
clone="$(cd "$(dirname "$web_sh")" && pwd)"
page="$clone/build-web/bin/index.html"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work="$(mktemp -d)"
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

"$web_sh" build >"$work/said" 2>"$work/noted" || fail "./web.sh build failed: $(tail -n 5 "$work/noted")"
[ "$(cat "$work/said")" = "The page is $page: open it in a browser, put it on any web server, or serve it here with ./web.sh [PORT]." ] ||
  fail "./web.sh build said more or other than where the page is: '$(head -c 400 "$work/said")'"
# On standard error, at most the note that a first build takes a while.
[ -z "$(grep -vx 'web.sh: building the page (the first time takes a while)' "$work/noted")" ] ||
  fail "./web.sh build talked on standard error: '$(head -c 400 "$work/noted")'"
[ -s "$page" ] || fail "no page at $page"

# A port nobody listens on, from the kernel.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$web_sh" "$port" >"$work/served" 2>&1 &
server=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done
curl -s -H 'Accept-Encoding: gzip, deflate, br' -D "$work/headers" -o "$work/page.gz" "http://127.0.0.1:$port/" ||
  fail "nothing served on port $port: $(cat "$work/served")"
grep -qi '^Content-Encoding: gzip' "$work/headers" || fail "the page is not sent gzip-compressed: $(cat "$work/headers")"
gzip -dc "$work/page.gz" | cmp -s - "$page" || fail "the compressed page is not index.html"
curl -s -o "$work/plain" "http://127.0.0.1:$port/index.html" && cmp -s "$work/plain" "$page" ||
  fail "a browser without gzip does not get index.html as it is"
[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/no-such-file")" = 404 ] ||
  fail "a missing file is not 404"
grep -q "^Serving the catalogue on http://127.0.0.1:$port/" "$work/served" ||
  fail "./web.sh PORT does not say where it serves: $(head -c 300 "$work/served")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
