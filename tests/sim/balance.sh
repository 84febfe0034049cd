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
