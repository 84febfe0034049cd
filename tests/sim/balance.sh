#!/usr/bin/env bash
# The shipped product prices (assets/levels.json) pace the game as designed,
# over ten hours of game time in the economy-only mode:
# - a saving player opens the fourth level after an hour and a half at the earliest;
# - a player who buys whatever is cheapest and watches adverts opens the second
#   level in 20 to 45 minutes;
# - no strategy comes near the top of the 32-bit money range: cash and the box's
#   cash stay under half of it, and so do the last level's investment and merge
#   prices at the end;
# and the runs really price products from that file: scaling its prices changes the pace.
set -eu
exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/assets"; cp -r "$here/../../assets/." "$tmp/assets/"
export CONFECTORY_ASSETS="$tmp/assets"
passed=0; failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
row() { sed -n "s/^| $2 *| *\(.*\) |\$/\1/p" "$1"; }
seconds() {  # h:mm:ss -> seconds; "not reached" -> empty
  case "$1" in *:*:*) echo "$1" | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }' ;; esac
}
sim() {  # sim <name> <hours> <simulate options...>
  local name=$1 hours=$2; shift 2
  mkdir -p "$tmp/$name/data"
  "$exe" simulate "$@" --hours "$hours" --fast --data-dir "$tmp/$name/data" --out "$tmp/$name" \
    > "$tmp/$name/summary.md"
}

limit=2147483647
half=$((limit / 2))
for run in "saver --strategy saver" "saver-ads --strategy saver --ads" \
           "greedy --strategy greedy" "greedy-ads --strategy greedy --ads"; do
  set -- $run
  name=$1; shift
  sim "$name" 10 "$@"
  echo "$name: level 2 at $(row "$tmp/$name/summary.md" 'level 2 opened at'), level 4 at $(row "$tmp/$name/summary.md" 'level 4 opened at')"
  # Columns: game_seconds, total_cash (2), sell_cash (3).
  peak=$(awk -F, 'NR > 1 { if ($2 > m) m = $2; if ($3 > m) m = $3 } END { printf "%d", m }' "$tmp/$name/sim.csv")
  echo "$name: most cash held $peak"
  if [ "$peak" -gt 0 ] && [ "$peak" -lt "$half" ]; then pass; else fail "$name: cash $peak reaches half of the money range"; fi
  # The last level's next investment and merge prices, by the game's price rule
  # (past the end of the table, 500000 more for each further step).
  prices=$(python3 - "$tmp/$name/data/data.json" <<'EOF'
import json, sys
level = json.load(open(sys.argv[1]))["levelData"][3]
def price(table, p):
    n = len(table)
    return table[p] if p < n - 1 else table[n - 1] + (p - (n - 1)) * 500000
print(price(level["investment_cash"], level["investment_pointer"]),
      price(level["mergeMachine_cash"], level["mergeMachine_pointer"]))
EOF
  )
  set -- $prices
  echo "$name: last level's investment price $1, merge price $2"
  if [ "$1" -lt "$half" ] && [ "$2" -lt "$half" ]; then pass; else fail "$name: the last level's prices reach half of the money range"; fi
done

saver4=$(seconds "$(row "$tmp/saver/summary.md" 'level 4 opened at')")
if [ -n "$saver4" ] && [ "$saver4" -ge 5400 ]; then pass; else fail "saver opens level 4 before 1:30:00"; fi
greedy2=$(seconds "$(row "$tmp/greedy-ads/summary.md" 'level 2 opened at')")
if [ -n "$greedy2" ] && [ "$greedy2" -ge 1200 ] && [ "$greedy2" -le 2700 ]; then pass
else fail "greedy with adverts opens level 2 outside 0:20:00 to 0:45:00"; fi

# Players differ (drawn from the seed): the targets hold at the median of nine.
spread() {  # spread <file> <measure> <column: 3 min, 4 1st quartile, 5 median, 6 3rd, 7 max>
  awk -F'|' -v m="$2" -v c="$3" '{ n = $2; gsub(/^ +| +$/, "", n); v = $c; gsub(/^ +| +$/, "", v) } n == m { print v }' "$1"
}
sim saver-spread 10 --strategy saver --runs 9 --jobs 2
sim greedy-ads-spread 10 --strategy greedy --ads --runs 9 --jobs 2
m4=$(seconds "$(spread "$tmp/saver-spread/summary.md" 'level 4 opened at' 5)")
m2=$(seconds "$(spread "$tmp/greedy-ads-spread/summary.md" 'level 2 opened at' 5)")
lo2=$(seconds "$(spread "$tmp/greedy-ads-spread/summary.md" 'level 2 opened at' 3)")
hi2=$(seconds "$(spread "$tmp/greedy-ads-spread/summary.md" 'level 2 opened at' 7)")
echo "nine players: saver's median level 4 at ${m4:-never} s; greedy with adverts' level 2 from ${lo2:-never} to ${hi2:-never} s, median ${m2:-never} s"
if [ -n "$m4" ] && [ "$m4" -ge 5400 ]; then pass; else fail "the median saver opens level 4 before 1:30:00"; fi
if [ -n "$m2" ] && [ "$m2" -ge 1200 ] && [ "$m2" -le 2700 ]; then pass
else fail "the median greedy player with adverts opens level 2 outside 0:20:00 to 0:45:00"; fi
# ... and they really differ.
if [ -n "$lo2" ] && [ -n "$hi2" ] && [ "$hi2" -gt "$lo2" ]; then pass; else fail "every player opens level 2 at the same moment"; fi

# Ten minutes of play every three hours: earnings while away come in at
# every return. They carry the late game to the top of the money range within
# the ten hours of play (docs/balance.md), where sums stop rather than wrap.
sim sessions 10 --strategy greedy --ads --sessions 10m/3h
away=$(row "$tmp/sessions/summary.md" 'cash earned while away')
collected=$(row "$tmp/sessions/summary.md" 'welcome panels collected')
peak=$(awk -F, 'NR > 1 { if ($2 > m) m = $2; if ($3 > m) m = $3 } END { printf "%d", m }' "$tmp/sessions/sim.csv")
echo "sessions: $collected welcome panels collected, $away earned while away, most cash held $peak"
if [ "${collected:-0}" -gt 20 ] && [ "${away:-0}" -gt 0 ]; then pass; else fail "no earnings while away between sessions"; fi
low=$(awk -F, 'NR > 1 && ($2 < 0 || $3 < 0) { n++ } END { printf "%d", n }' "$tmp/sessions/sim.csv")
if [ "$peak" -gt 0 ] && [ "$peak" -le "$limit" ] && [ "$low" -eq 0 ]; then pass; else fail "sessions: cash left the money range ($peak, $low negative samples)"; fi

# With the first level's prices tripled the saver opens level 2 sooner: the
# simulator reads the prices from the file.
python3 - "$tmp/assets/levels.json" <<'EOF'
import json, sys
doc = json.load(open(sys.argv[1]))
doc["levels"][0]["productPrices"] = [p * 3 for p in doc["levels"][0]["productPrices"]]
json.dump(doc, open(sys.argv[1], "w"))
EOF
sim tripled 0.5 --strategy saver
shipped2=$(seconds "$(row "$tmp/saver/summary.md" 'level 2 opened at')")
tripled2=$(seconds "$(row "$tmp/tripled/summary.md" 'level 2 opened at')")
echo "level 2 with the shipped prices at ${shipped2:-never} s, with tripled prices at ${tripled2:-never} s"
if [ -n "$shipped2" ] && [ -n "$tripled2" ] && [ "$tripled2" -lt "$shipped2" ]; then pass
else fail "tripling the first level's prices in levels.json does not speed the saver up"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
