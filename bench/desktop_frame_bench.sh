#!/usr/bin/env bash
# Mean frame time of the desktop game on a level, in a virtual display with
# Mesa's software renderer (a benchmark, not a test).
# Usage: bench/desktop_frame_bench.sh PATH-TO-CONFECTORY [FRAMES] [WxH]
set -eu
exe=${1:?usage: desktop_frame_bench.sh PATH-TO-CONFECTORY [FRAMES] [WxH]}
frames=${2:-600}
size=${3:-720x1280}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy CONFECTORY_BENCH_FRAMES=$frames
xvfb-run -a -s "-screen 0 ${size}x24" "$exe" --data-dir "$work" --window "$size" 2>/dev/null
