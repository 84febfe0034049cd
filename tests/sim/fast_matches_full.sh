#!/usr/bin/env bash
# The economy-only mode and the full simulation earn the same over ten minutes
# of game time, from the same factory (within 1 %: the economy mode steps a
# game second at a time, so a product or two falls either side of the end).
# The ideal player looks every second in both modes; a drawn player's slower
# looks fall on whole seconds in the economy mode only.
set -eu
exe="$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/seed"
# A factory of ten machines, saved as a player would leave it.
printf 'wait 6\nset levelData.0.machineCounters [4,3,2,1,0,0,0]\nset levelData.0.investment_pointer 3\nquit\n' |
  "$exe" script - --data-dir "$tmp/seed" > /dev/null 2>&1
cp -r "$tmp/seed" "$tmp/a"; cp -r "$tmp/seed" "$tmp/b"
earned() { sed -n 's/^| cash earned by sales *| *\([0-9]*\) |$/\1/p' "$1"; }
"$exe" simulate --strategy idle --player ideal --hours 0.1667 --data-dir "$tmp/a" --out "$tmp/a" > "$tmp/full.txt"
"$exe" simulate --strategy idle --player ideal --hours 0.1667 --fast --data-dir "$tmp/b" --out "$tmp/b" > "$tmp/fast.txt"
full=$(earned "$tmp/full.txt"); fast=$(earned "$tmp/fast.txt")
echo "full mode earned $full, economy mode earned $fast"
if [ -z "$full" ] || [ -z "$fast" ] || [ "$full" -le 0 ]; then
  echo "no earnings read"; cat "$tmp/full.txt"; echo "0 passed, 1 failed"; exit 1
fi
if awk -v a="$full" -v b="$fast" 'BEGIN { d = (a > b ? a - b : b - a) / a; printf "difference %.2f %%\n", d * 100; exit !(d <= 0.01) }'; then
  echo "1 passed, 0 failed"
else
  echo "0 passed, 1 failed"; exit 1
fi
