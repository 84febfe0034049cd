#!/usr/bin/env bash
# The desktop game's frame beside its renderer's floor, in interleaved rounds:
# a level with all 14 machines running, and a plain SDL2 + OpenGL program that
# only clears and presents (bench/floor/clear_present.cpp, built here), in the
# same window size, both in a virtual display with Mesa's software renderer.
# Each round runs the floor, then the game as it plays (redrawing and showing
# only what changed), then the game drawing every frame whole
# (CONFECTORY_WHOLE_FRAMES=1), then the floor again; a round's ratios are the
# game's mean frame interval (step, audio, draw, present) over the mean of its
# two floors, so the machine's load moves all alike. Prints each round and the
# median ratios with their ranges. A benchmark, not a test.
#
# Usage: bench/desktop_frame_bench.sh PATH-TO-CONFECTORY [ROUNDS (5)] [FRAMES (600)] [WxH (720x1280)]
set -eu
exe=$(realpath "${1:?usage: desktop_frame_bench.sh PATH-TO-CONFECTORY [ROUNDS] [FRAMES] [WxH]}")
rounds=${2:-5}
frames=${3:-600}
size=${4:-720x1280}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run pkg-config c++; do
    command -v "$tool" >/dev/null || { echo "desktop_frame_bench.sh: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++17 -I"$here/../src" -o "$work/floor" "$here/floor/clear_present.cpp" \
    $(pkg-config --cflags --libs sdl2 epoxy)
# A saved factory with 14 machines and the tutorial done, as a player would leave it.
printf 'wait 6\nset tutorialIndex 4\nset levelData.0.machineCounters [4,3,3,2,1,1,0]\nquit\n' |
    "$exe" script - --data-dir "$work/seed" >/dev/null 2>&1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
interval() { sed -n 's/.*mean frame interval \([0-9.]*\) ms.*/\1/p'; }
floor() { xvfb-run -a -s "-screen 0 ${size}x24" "$work/floor" "$frames" "$size" 2>/dev/null | interval; }
game() {
    rm -rf "$work/run"
    cp -r "$work/seed" "$work/run"
    CONFECTORY_WHOLE_FRAMES=${1:-0} CONFECTORY_BENCH_FRAMES=$frames xvfb-run -a -s "-screen 0 ${size}x24" \
        "$exe" --data-dir "$work/run" --window "$size" 2>/dev/null | tee "$work/game.out" | interval
}
echo "round | floor ms (before, after) | game ms | drawn whole ms | ratio | drawn whole"
: >"$work/ratios"
: >"$work/whole"
for r in $(seq 1 "$rounds"); do
    a=$(floor)
    g=$(game)
    w=$(game 1)
    b=$(floor)
    ratio=$(awk -v a="$a" -v b="$b" -v g="$g" 'BEGIN { printf "%.2f", g / ((a + b) / 2) }')
    whole=$(awk -v a="$a" -v b="$b" -v g="$w" 'BEGIN { printf "%.2f", g / ((a + b) / 2) }')
    echo "$r | $a, $b | $g | $w | $ratio | $whole"
    echo "$ratio" >>"$work/ratios"
    echo "$whole" >>"$work/whole"
done
grep -h "resident memory" "$work/game.out" || true
summary() {
    sort -n "$1" | awk -v size="$size" -v frames="$frames" -v what="$2" '
        { r[NR] = $1 }
        END {
            m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
            printf "%s / clear-and-present floor at %s, %d rounds of %d frames: %.2f (%.2f to %.2f)\n",
                what, size, NR, frames, m, r[1], r[NR]
        }'
}
summary "$work/ratios" "game frame"
summary "$work/whole" "game frame drawn whole"
echo "load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg)"
