#!/usr/bin/env bash
# The game's full simulation beside the shared product-road peers (bare Bullet
# and Godot 3 headless: 14 machines, a product each every 2 s, 50 Hz, one
# simulated hour), in interleaved rounds; prints each figure's median and its
# ratio to the peers. A benchmark, not a test.
#
# Usage: bench/peers.sh PATH-TO-CONFECTORY [ROUNDS (3)] [GAME SECONDS (3600)]
# The peers are looked for in $CONFECTORY_PEERS (default: ../shared/peers
# beside the source tree). Set PIN="taskset -c 3" to run everything on one core.
set -euo pipefail
exe=$(realpath "${1:?usage: bench/peers.sh PATH-TO-CONFECTORY [ROUNDS] [GAME SECONDS]}")
rounds=${2:-3}
seconds=${3:-3600}
here=$(cd "$(dirname "$0")" && pwd)
peers=${CONFECTORY_PEERS:-$here/../../shared/peers}
[ -x "$peers/bullet/run.sh" ] && [ -x "$peers/godot/run.sh" ] || {
  echo "peers.sh: no peers in $peers (set CONFECTORY_PEERS)" >&2; exit 1; }
command -v godot3-server >/dev/null || { echo "peers.sh: godot3-server is not installed" >&2; exit 1; }
pin=${PIN:-}
hours=$(awk -v s="$seconds" 'BEGIN { printf "%.6f", s / 3600 }')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The peers' factory: 14 machines of the first type, the tutorial done.
mkdir -p "$work/seed"
printf 'wait 6\nset tutorialIndex 4\nset levelData.0.machineCounters [14,0,0,0,0,0,0]\nquit\n' |
  "$exe" script - --data-dir "$work/seed" >/dev/null

ours() {  # strategy, extra options...: game seconds per wall second
  local strategy=$1; shift
  rm -rf "$work/run"; cp -r "$work/seed" "$work/run"
  $pin "$exe" simulate --strategy "$strategy" --data-dir "$work/run" --out "$work/run" "$@" |
    sed -n 's/^| game seconds per wall second *| *\([0-9.]*\) |$/\1/p'
}
economy() {  # the economy mode as a player's 100 hours with adverts, throwaway data folder
  (cd "$work" && $pin "$exe" simulate --strategy greedy --ads --fast --hours 100 --out "$work") |
    sed -n 's/^| game seconds per wall second *| *\([0-9.]*\) |$/\1/p'
}
peer() {  # bullet|godot: the summary line's ratio
  $pin "$peers/$1/run.sh" "$seconds" | tail -n 1 | sed -n 's/.*ratio=\([0-9.]*\).*/\1/p'
}

for ((r = 1; r <= rounds; ++r)); do
  echo "round $r of $rounds" >&2
  b=$(peer bullet); gr=$(ours greedy --hours "$hours"); g=$(peer godot); id=$(ours idle --hours "$hours")
  eco=$(economy)
  echo "round $r: bullet $b greedy $gr godot $g idle $id economy $eco" >&2
  # Each round's ratios too: the machine's load moves all figures of a round alike.
  awk -v b="$b" -v g="$g" -v gr="$gr" -v id="$id" -v eco="$eco" 'BEGIN {
    print "bullet", b; print "godot", g; print "greedy", gr; print "idle", id; print "economy", eco
    print "greedy/bullet", gr / b; print "idle/bullet", id / b
    print "greedy/godot", gr / g; print "idle/godot", id / g }' >>"$work/figures"
done

median() { awk -v k="$1" '$1 == k { print $2 }' "$work/figures" | sort -g |
  awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2];
                            else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
two() { awk -v x="$1" 'BEGIN { printf "%.2f", x }'; }
echo
echo "Medians of $rounds interleaved rounds, $seconds game seconds each (${pin:-no pinning});"
echo "ratios are the medians of each round's ratio."
echo
echo "| Workload | Confectory | bare Bullet | Godot 3 | ratio to Bullet | ratio to Godot |"
echo "|---|---|---|---|---|---|"
printf '| greedy bot, 14 machines | %sx | %sx | %sx | %s | %s |\n' "$(median greedy)" "$(median bullet)" \
  "$(median godot)" "$(two "$(median greedy/bullet)")" "$(two "$(median greedy/godot)")"
printf '| a sale once a minute (idle), 14 machines | %sx | %sx | %sx | %s | %s |\n' "$(median idle)" \
  "$(median bullet)" "$(median godot)" "$(two "$(median idle/bullet)")" "$(two "$(median idle/godot)")"
printf '| economy mode, greedy --ads --fast, 100 h | %sx | | | | |\n' "$(median economy)"
