#!/usr/bin/env bash
# 200 hours of game time with the greedy bot: after the first 20 hours the
# live scene objects and the resident memory stay flat (nothing the game keeps
# grows with play time), and the save file left at the end loads again. The
# resident memory may grow by 2 MiB, about what the simulator's own samples
# (kept for sim.csv) take over 200 hours.
set -eu
exe="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/data"
"$exe" simulate --strategy greedy --hours 200 --fast --data-dir "$tmp/data" --out "$tmp" > "$tmp/summary.txt"
fail=0
# Columns: game_seconds,...,live_objects (7), calendar_seconds (8), rss_kb (9). Baseline: the first sample past 20 hours.
awk -F, 'NR > 1 && $1 >= 72000 {
           if (!base) { baseObj = $7; baseRss = $9; base = 1 }
           if ($7 > maxObj) maxObj = $7; if ($9 > maxRss) maxRss = $9 }
         END { printf "live objects at 20 h %d, most after %d; resident memory at 20 h %d kB, most after %d kB\n", baseObj, maxObj, baseRss, maxRss
               exit !(maxObj <= baseObj * 1.25 + 20 && maxRss <= baseRss + 2048) }' "$tmp/sim.csv" || fail=1
printf 'wait 6\ndump\n' | "$exe" script - --data-dir "$tmp/data" > "$tmp/dump.txt" 2>/dev/null
grep -q '"text":"Data Loaded."' "$tmp/dump.txt" || { echo "the save file left by the soak did not load"; fail=1; }
grep -q '"level":"error"' "$tmp/dump.txt" && { echo "loading the soak's save file logged an error"; fail=1; }
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed"; exit 1; }
