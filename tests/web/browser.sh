#!/usr/bin/env bash
# The browser test: brings the built web tree up to date (scripts/web.sh, with
# its libraries already cached) and drives it in headless chromium.
# Skips (77) when chromium, node, emscripten, playwright-core or the built web
# tree is missing; with CONFECTORY_WEB_REQUIRED=1 (CI) a missing piece fails.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
web="${1:-$root/build-web}"
skip() {
  if [ "${CONFECTORY_WEB_REQUIRED:-0}" = 1 ]; then
    echo "FAIL: $1"
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}
command -v node >/dev/null || skip "node is not installed"
command -v emcc >/dev/null || skip "emscripten is not installed"
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || skip "chromium is not installed"
[ -d "$root/tests/web/node_modules/playwright-core" ] ||
  skip "playwright-core is not installed (scripts/web.sh installs it)"
[ -f "$web/build.ninja" ] || skip "no web build at $web (run scripts/web.sh)"
# Up to date with the sources: only the game is rebuilt, the libraries are cached.
CONFECTORY_WEB_BUILD="$web" bash "$root/scripts/web.sh" >"$web/rebuild.log" 2>&1 ||
  {
    tail -30 "$web/rebuild.log"
    echo "FAIL: the web build did not build"
    exit 1
  }
cd "$root/tests/web" && exec node browser_test.mjs "$web" "$web/browser-test.png"
