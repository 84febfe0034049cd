#!/usr/bin/env bash
# The game beside the shared product-road peers (bare Bullet and Godot 3
# headless: 14 machines, a product each every 2 s, 50 Hz) and beside a trivial
# C++ program, in interleaved rounds. Every row is a ratio taken within a
# round (the machine's load moves all figures of a round alike); the table
# gives each ratio's median over the rounds and its range. A benchmark, not a
# test.
#
# Usage: bench/peers.sh PATH-TO-CONFECTORY [ROUNDS (5)] [GAME SECONDS (900)]
# The peers are looked for in $CONFECTORY_PEERS (default: ../shared/peers
# beside the source tree). Set PIN="taskset -c 3" to run everything on one core,
# NO_GODOT=1 to leave the Godot peer out (it is the slowest part of a round),
# LONG_HOURS=H for the economy mode's long run (default 1000; 0 leaves it out),
# ONLY_STARTUP=1 for the start-up row alone (no peers needed; seconds a round),
# BEFORE=PATH to time another build's one-frame script in the same turns (a
# second start-up row, for a step's before and after),
# ONLY_ECONOMY=1 for the economy rows alone (bare Bullet, the 100 h run and the
# LONG_HOURS run; no full mode, no start-up), ECONOMY_BEFORE=PATH to run another
# build's 100 h economy run in the same rounds (a second economy row).
# For the start-up row, pin the whole script (taskset -c N bench/peers.sh ...)
# rather than set PIN: PIN starts taskset in front of both programs, and its
# own start-up then counts on both sides of the ratio.
#
# Rows:
#   full mode / bare Bullet      game seconds per wall second, 14 machines, the
#                                greedy bot and a sale once a minute (idle)
#   economy / bare Bullet        `greedy --ads --fast --hours 100`, throwaway folder
#   economy long / 100 h         CPU seconds per game hour and peak memory of a
#                                LONG_HOURS run over the 100 h run's (1 = linear, bounded)
#   start-up / trivial program   wall time of the whole process: `confectory script`
#                                of one frame and `quit`, and a C++ hello world
set -euo pipefail
exe=$(realpath "${1:?usage: bench/peers.sh PATH-TO-CONFECTORY [ROUNDS] [GAME SECONDS]}")
rounds=${2:-5}
seconds=${3:-900}
long_hours=${LONG_HOURS:-1000}
here=$(cd "$(dirname "$0")" && pwd)
peers=${CONFECTORY_PEERS:-$here/../../shared/peers}
godot=1
[ -n "${NO_GODOT:-}" ] && godot=0
only_startup=${ONLY_STARTUP:-0}
only_economy=${ONLY_ECONOMY:-0}
[ "$only_economy" = 1 ] && godot=0
[ "$only_startup" = 1 ] && { godot=0; long_hours=0; }
[ "$only_startup" = 1 ] || [ -x "$peers/bullet/run.sh" ] || { echo "peers.sh: no peers in $peers (set CONFECTORY_PEERS)" >&2; exit 1; }
if [ "$godot" = 1 ]; then
  [ -x "$peers/godot/run.sh" ] || { echo "peers.sh: no Godot peer in $peers (or set NO_GODOT=1)" >&2; exit 1; }
  command -v godot3-server >/dev/null || { echo "peers.sh: godot3-server is not installed (or set NO_GODOT=1)" >&2; exit 1; }
fi
[ -x /usr/bin/time ] || { echo "peers.sh: needs GNU time (/usr/bin/time)" >&2; exit 1; }
pin=${PIN:-}
hours=$(awk -v s="$seconds" 'BEGIN { printf "%.6f", s / 3600 }')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# The peers' factory: 14 machines of the first type, the tutorial done.
mkdir -p "$work/seed"
printf 'wait 6\nset tutorialIndex 4\nset levelData.0.machineCounters [14,0,0,0,0,0,0]\nquit\n' |
  "$exe" script - --data-dir "$work/seed" >/dev/null 2>&1

# The start-up rows' two programs: one frame of a script, and a C++ hello world.
printf 'wait 0.01\nquit\n' >"$work/one_frame.scn"
printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$work/trivial.cpp"
g++ -O2 -o "$work/trivial" "$work/trivial.cpp"

rate() { sed -n 's/^| game seconds per wall second *| *\([0-9.]*\) |$/\1/p' "$1"; }
ours() {  # strategy, extra options...: game seconds per wall second
  local strategy=$1; shift
  rm -rf "$work/run"; cp -r "$work/seed" "$work/run"
  $pin "$exe" simulate --strategy "$strategy" --data-dir "$work/run" --out "$work/run" "$@" >"$work/out"
  rate "$work/out"
}
economy() {  # hours [build]: "rate cpu-seconds peak-kB" of the economy mode, throwaway data folder
  (cd "$work" && /usr/bin/time -o "$work/time" -f '%U %S %M' \
    $pin "${2:-$exe}" simulate --strategy greedy --ads --fast --hours "$1" --out "$work" >"$work/out")
  read -r user sys peak <"$work/time"
  echo "$(rate "$work/out") $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $peak"
}
peer() {  # bullet|godot: the summary line's ratio
  $pin "$peers/$1/run.sh" "$seconds" | tail -n 1 | sed -n 's/.*ratio=\([0-9.]*\).*/\1/p'
}
now() { echo "${EPOCHREALTIME/[,.]/}"; }  # microseconds
before=${BEFORE:+$(realpath "$BEFORE")}
eco_before=${ECONOMY_BEFORE:+$(realpath "$ECONOMY_BEFORE")}
startup() {  # "ours trivial before": median wall microseconds of 15 runs each, taking turns
  local i t0 t1
  : >"$work/ours.us"; : >"$work/trivial.us"; echo 0 >"$work/before.us"
  for ((i = 0; i < 15; ++i)); do
    t0=$(now); $pin "$work/trivial" >/dev/null; t1=$(now); echo $((t1 - t0)) >>"$work/trivial.us"
    t0=$(now); $pin "$exe" script "$work/one_frame.scn" >/dev/null; t1=$(now); echo $((t1 - t0)) >>"$work/ours.us"
    if [ -n "$before" ]; then
      [ "$i" = 0 ] && : >"$work/before.us"
      t0=$(now); $pin "$before" script "$work/one_frame.scn" >/dev/null; t1=$(now)
      echo $((t1 - t0)) >>"$work/before.us"
    fi
  done
  echo "$(sort -n "$work/ours.us" | sed -n 8p) $(sort -n "$work/trivial.us" | sed -n 8p)" \
    "$(sort -n "$work/before.us" | sed -n "$(( $(wc -l <"$work/before.us") / 2 + 1 ))p")"
}

for ((r = 1; r <= rounds; ++r)); do
  echo "round $r of $rounds" >&2
  b=0 gr=0 g=0 id=0 eco=0 ecpu=0 epeak=0 lcpu=0 lpeak=0 ebe=0 sus=0 tus=0 bus=0
  if [ "$only_startup" != 1 ]; then
    b=$(peer bullet)
    if [ "$only_economy" != 1 ]; then
      gr=$(ours greedy --hours "$hours")
      [ "$godot" = 1 ] && g=$(peer godot)
      id=$(ours idle --hours "$hours")
    fi
    read -r eco ecpu epeak <<<"$(economy 100)"
    [ -n "$eco_before" ] && read -r ebe _ _ <<<"$(economy 100 "$eco_before")"
  fi
  [ "$long_hours" != 0 ] && read -r _ lcpu lpeak <<<"$(economy "$long_hours")"
  [ "$only_economy" = 1 ] || read -r sus tus bus <<<"$(startup)"
  if [ "$only_startup" = 1 ]; then
    echo "round $r: start-up $sus us, trivial $tus us${before:+, before $bus us}" >&2
  else
    echo "round $r: bullet $b greedy $gr godot $g idle $id economy $eco (cpu $ecpu s, $epeak kB)" \
      "${eco_before:+economy before $ebe }long cpu $lcpu s, $lpeak kB; start-up $sus us, trivial $tus us" >&2
  fi
  awk -v b="$b" -v g="$g" -v gr="$gr" -v id="$id" -v eco="$eco" -v ecpu="$ecpu" -v epeak="$epeak" \
    -v lcpu="$lcpu" -v lpeak="$lpeak" -v lh="$long_hours" -v sus="$sus" -v tus="$tus" -v bus="$bus" \
    -v ebe="$ebe" 'BEGIN {
    print "bullet", b; print "godot", g; print "greedy", gr; print "idle", id; print "economy", eco
    print "startup_us", sus; print "trivial_us", tus
    if (b > 0 && gr > 0) { print "greedy/bullet", gr / b; print "idle/bullet", id / b }
    if (b > 0) print "economy/bullet", eco / b
    if (b > 0 && ebe > 0) print "economy before/bullet", ebe / b
    if (g > 0) { print "greedy/godot", gr / g; print "idle/godot", id / g }
    if (lcpu > 0) { print "long/short cpu", (lcpu / lh) / (ecpu / 100); print "long/short peak", lpeak / epeak }
    if (tus > 0) print "startup/trivial", sus / tus
    if (tus > 0 && bus > 0) print "before/trivial", bus / tus }' >>"$work/figures"
done

values() { awk -v k="$1" '{ key = $1; for (i = 2; i < NF; ++i) key = key " " $i }
                          key == k { print $NF }' "$work/figures" | sort -g; }
median() { values "$1" | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2];
                                 else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fmt() {  # key, digits: "median [min to max]"
  local m lo hi
  m=$(median "$1"); lo=$(values "$1" | head -n 1); hi=$(values "$1" | tail -n 1)
  [ -n "$lo" ] || { echo "not measured"; return; }
  awk -v m="$m" -v lo="$lo" -v hi="$hi" -v d="$2" 'BEGIN { printf "%.*f (%.*f to %.*f)", d, m, d, lo, d, hi }'
}
row() { printf '| %s | %s | %s |\n' "$1" "$(fmt "$2" "$3")" "$4"; }
echo
full=", $seconds game seconds of full mode each"; [ "$only_startup" = 1 ] && full=", the start-up row only"
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc --all) cores ($(uname -m)), this script on $(nproc)," \
  "load average $load_before before and $(cut -d' ' -f1-3 /proc/loadavg) after; $rounds interleaved" \
  "rounds$full, ${pin:-no PIN}. Medians of each round's ratio, their range in brackets."
echo
echo "| Ratio | median (range) | goal |"
echo "|---|---|---|"
if [ "$only_startup" != 1 ]; then
  if [ "$only_economy" != 1 ]; then
    row "full mode, greedy bot / bare Bullet" "greedy/bullet" 2 "at least 1.25 (1.5)"
    row "full mode, a sale once a minute / bare Bullet" "idle/bullet" 2 "at least 1.25 (1.5)"
  fi
  if [ "$godot" = 1 ]; then
    row "full mode, greedy bot / Godot 3" "greedy/godot" 2 ""
    row "full mode, a sale once a minute / Godot 3" "idle/godot" 2 ""
  fi
  row "economy mode, 100 h / bare Bullet" "economy/bullet" 0 "at least 1,500 (2,500)"
  [ -n "$eco_before" ] && row "economy mode of $ECONOMY_BEFORE, the same rounds" "economy before/bullet" 0 ""
fi
if [ "$long_hours" != 0 ]; then
  row "economy mode, CPU per game hour, $long_hours h / 100 h" "long/short cpu" 2 "1 (linear)"
  row "economy mode, peak memory, $long_hours h / 100 h" "long/short peak" 2 "bounded"
fi
[ "$only_economy" = 1 ] || row "start-up, one-frame script / trivial C++ program (wall)" "startup/trivial" 2 "at most 2"
[ -n "$before" ] && [ "$only_economy" != 1 ] && row "start-up of $BEFORE, the same turns" "before/trivial" 2 ""
echo
godot_median=""; [ "$godot" = 1 ] && godot_median=" Godot 3 $(median godot)x,"
if [ "$only_startup" = 1 ]; then
  echo "For reference, the medians themselves: start-up $(median startup_us) us," \
    "trivial program $(median trivial_us) us."
else
  echo "For reference, the medians themselves: bare Bullet $(median bullet)x,$godot_median" \
    "greedy $(median greedy)x, a sale once a minute $(median idle)x, economy $(median economy)x" \
    "(game seconds per wall second); start-up $(median startup_us) us, trivial program $(median trivial_us) us."
fi
