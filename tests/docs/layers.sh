#!/usr/bin/env bash
# Includes go downwards only: platform includes no game, content or host
# header; game none of content or host; content none of host.
#   layers.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
bad=0
check() {
  local layer="$1" above="$2" hits
  hits="$(grep -rnE "^\s*#\s*include\s+\"($above)/" "src/$layer" || true)"
  if [ -n "$hits" ]; then
    echo "src/$layer includes a layer above it:"
    echo "$hits"
    bad=1
  fi
}
check platform 'game|content|host'
check game 'content|host'
check content 'host'
files=$(find src/platform src/game src/content -name '*.cpp' -o -name '*.h' | wc -l)
[ "$files" -gt 50 ] || { echo "only $files sources found under src/"; exit 1; }
[ "$bad" -eq 0 ] || exit 1
echo "no include goes up a layer ($files files)"
