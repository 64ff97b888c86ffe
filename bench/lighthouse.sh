#!/usr/bin/env bash
# Lighthouse's scores of the page as ./web.sh serves it (gzip-compressed, on
# 127.0.0.1), on a phone (Lighthouse's default: a 412 x 823 screen, a slowed
# processor and network) and on a desktop, in Debian's Chromium:
# performance, accessibility and best practices, and the layout shift.
#   bench/lighthouse.sh        (after ./web.sh build; installs Lighthouse from
#                               bench/lighthouse/package-lock.json)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/bin/index.html ] || ./web.sh build
(cd bench/lighthouse && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work="$(mktemp -d)"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
./web.sh "$port" >"$work/served" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done

flags="--headless=new --disable-gpu"
[ "$(id -u)" -eq 0 ] && flags="$flags --no-sandbox"  # Chromium refuses its sandbox to root
echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(date -u +%Y-%m-%d)"
for form in mobile desktop; do
  preset=()
  [ "$form" = desktop ] && preset=(--preset=desktop)
  CHROME_PATH="$(command -v chromium)" bench/lighthouse/node_modules/.bin/lighthouse \
    "http://127.0.0.1:$port/" "${preset[@]}" --quiet --chrome-flags="$flags" \
    --only-categories=performance,accessibility,best-practices \
    --output=json --output-path="$work/$form.json" >/dev/null 2>"$work/$form.log" ||
    { cat "$work/$form.log" >&2; exit 1; }
  python3 - "$form" "$work/$form.json" <<'PYTHON'
import json, sys
form, path = sys.argv[1:]
report = json.load(open(path))
scores = {name: round(category["score"] * 100) for name, category in report["categories"].items()}
audits = report["audits"]
print(f"{form:8} performance {scores['performance']:3}  accessibility {scores['accessibility']:3}  "
      f"best practices {scores['best-practices']:3}  "
      f"CLS {audits['cumulative-layout-shift']['numericValue']:.3f}  "
      f"first contentful paint {audits['first-contentful-paint']['displayValue']}  "
      f"largest contentful paint {audits['largest-contentful-paint']['displayValue']}  "
      f"total blocking time {audits['total-blocking-time']['displayValue']}")
failed = [f"{key}: {audit['title']}" for key, audit in audits.items()
          if audit.get("score") is not None and audit["score"] < 1 and audit["scoreDisplayMode"] == "binary"]
for line in failed:
    print("   not passed:", line)
PYTHON
done
