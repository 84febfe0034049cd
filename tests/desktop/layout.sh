#!/usr/bin/env bash
# A tour of the game's screens in a real window with real clicks: on a new
# game the tutorial's hand points into the control of each step and the
# unaffordable investment shows its price beside the advert mark; on every
# screen (factory with boosts, store, settings, market, the advert, a boost
# running) no two controls overlap and every text fits its control; the full
# box visibly moves away when sold.
set -u
exe=${1:?usage: layout.sh PATH-TO-CONFECTORY}
xserver="$(cd "$(dirname "$0")" && pwd)/lib/xserver.sh"
for tool in Xvfb xauth mcookie xdotool python3 import compare; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
here=$(cd "$(dirname "$0")" && pwd)
timeout 280 "$xserver" 720x1280x24 python3 "$here/lib/tour.py" "$exe" "$work"
