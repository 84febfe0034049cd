#!/usr/bin/env bash
# Mean frame time of the desktop game on a level with all 14 machines running,
# in a virtual display with Mesa's software renderer (a benchmark, not a test).
# Usage: bench/desktop_frame_bench.sh PATH-TO-CONFECTORY [FRAMES] [WxH]
set -eu
exe=${1:?usage: desktop_frame_bench.sh PATH-TO-CONFECTORY [FRAMES] [WxH]}
frames=${2:-600}
size=${3:-720x1280}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A saved factory with 14 machines and the tutorial done, as a player would leave it.
printf 'wait 6\nset tutorialIndex 4\nset levelData.0.machineCounters [4,3,3,2,1,1,0]\nquit\n' |
  "$exe" script - --data-dir "$work" >/dev/null 2>&1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy CONFECTORY_BENCH_FRAMES=$frames
xvfb-run -a -s "-screen 0 ${size}x24" "$exe" --data-dir "$work" --window "$size" 2>/dev/null
