#!/usr/bin/env bash
# A tour of the game's screens in a real window with real clicks: on a new
# game the tutorial's hand points into the control of each step and the
# unaffordable investment shows its price beside the advert mark; on every
# screen (factory with boosts, store, settings, market, the advert, a boost
# running) no two controls overlap and every text fits its control; the full
# box visibly moves away when sold.
set -u
exe=${1:?usage: layout.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xdotool python3 import compare
timeout 280 "$xserver" 720x1280x24 python3 "$here/lib/tour.py" "$exe" "$work"
