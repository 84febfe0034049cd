#!/usr/bin/env bash
# The game killed (SIGKILL) at random moments while it saves, at least 100
# times: after each kill the save file loads, and the next start leaves no
# temporary file behind.
set -u
exe="$1"; kills="${2:-120}"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/data"
# Every focus change saves: hundreds of saves a second once the level is up.
{ printf 'wait 6\n'; for i in $(seq 1 200); do printf 'set totalCash %d\nfocus false\nfocus true\n' "$i"; done; } > "$tmp/saves.scn"
printf 'wait 6\ndump\n' > "$tmp/look.scn"
# The level is up after about 0.1 s; from then on the run saves for seconds.
fail=0; mid=0
RANDOM=12
for i in $(seq 1 "$kills"); do
  "$exe" script "$tmp/saves.scn" --data-dir "$tmp/data" >/dev/null 2>&1 &
  game=$!
  ms=$(( 100 + RANDOM % 500 ))
  sleep "$(printf '0.%03d' "$ms")" 2>/dev/null || sleep 0.05
  kill -KILL "$game" 2>/dev/null; wait "$game" 2>/dev/null
  ls -A "$tmp/data" | grep -q '^\.data\.json\.' && mid=$((mid+1))
  if ! python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$tmp/data/data.json" 2>/dev/null; then
    echo "FAIL kill $i: data.json does not parse"; fail=$((fail+1)); continue
  fi
  out=$("$exe" script "$tmp/look.scn" --data-dir "$tmp/data" 2>/dev/null)
  grep -q '"text":"Data Loaded."' <<<"$out" || { echo "FAIL kill $i: the save did not load"; fail=$((fail+1)); }
  left=$(ls -A "$tmp/data" | grep '^\.data\.json\.' || true)
  [ -z "$left" ] || { echo "FAIL kill $i: temporary files after the next start: $left"; fail=$((fail+1)); }
done
echo "$kills kills ($mid in the middle of a save, leaving a temporary file), $fail failed"
[ "$fail" -eq 0 ] && [ "$mid" -gt 0 ]
