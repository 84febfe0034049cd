#!/usr/bin/env bash
# Regenerates docs/screenshots/: the game's screens and states in a real
# window under Xvfb (new game and tutorial, level celebration, factory, a sale
# in flight, store, settings, market with diamonds, the advert, a boost, each
# level; then a landscape and a square window), checking the layout rules on
# the way.
# Usage: scripts/screenshots.sh [PATH-TO-CONFECTORY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/confectory}
out=$root/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 720x1280x24" python3 "$root/tests/desktop/lib/tour.py" "$exe" "$work" --shots "$out"
# The same game in a landscape window and in a small square one.
xvfb-run -a -s "-screen 0 1280x720x24" python3 "$root/tests/desktop/lib/other_windows.py" "$exe" "$work" \
    1280x720 "$out" 18-landscape
xvfb-run -a -s "-screen 0 480x480x24" python3 "$root/tests/desktop/lib/other_windows.py" "$exe" "$work" \
    480x480 "$out" 19-square
ls "$out"
