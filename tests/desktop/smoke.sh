#!/usr/bin/env bash
# The real game in a virtual display: it starts, draws a picture that is not
# blank, writes it as a PNG and quits cleanly with status 0.
set -u
exe=${1:?usage: smoke.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs convert

timeout 120 "$xserver" 720x1280x24 \
    "$exe" --data-dir "$work/data" --screenshot "$work/shot.png" --after 2 >"$work/log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: confectory exited with status $status"; cat "$work/log"; exit 1
fi
[ -s "$work/shot.png" ] || { echo "FAIL: no screenshot written"; cat "$work/log"; exit 1; }

size=$(convert "$work/shot.png" -format '%wx%h' info:) || { echo "FAIL: the PNG does not decode"; exit 1; }
# The first window fits the 720 x 1280 screen with room for a title bar, at 9:16.
[ "$size" = "693x1232" ] || { echo "FAIL: screenshot is $size, expected 693x1232"; exit 1; }
deviation=$(convert "$work/shot.png" -format '%[fx:standard_deviation]' info:)
colours=$(convert "$work/shot.png" -format '%k' info:)
echo "screenshot $size, standard deviation $deviation, $colours colours"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }' || { echo "FAIL: the picture is nearly uniform"; exit 1; }
[ "$colours" -gt 50 ] || { echo "FAIL: only $colours colours: no text or shading drawn"; exit 1; }

# Quitting went through the game's quit path, which saves.
[ -s "$work/data/data.json" ] || { echo "FAIL: no save file after quitting"; exit 1; }

# A wide window keeps the portrait 3D view at its full height in the middle;
# beside it the level's sky fades deeper towards the bottom (no dark void).
timeout 120 "$xserver" 1280x1280x24 \
    "$exe" --data-dir "$work/data" --window 1200x1000 --screenshot "$work/wide.png" --after 3 --in-level \
    >"$work/log2" 2>&1 || { echo "FAIL: wide window run failed"; cat "$work/log2"; exit 1; }
size=$(convert "$work/wide.png" -format '%wx%h' info:)
[ "$size" = "1200x1000" ] || { echo "FAIL: wide screenshot is $size"; exit 1; }
# Between the boost column and the view (which starts at x = 318), above the
# banner; the tutorial's shade dims it all.
top=$(convert "$work/wide.png" -crop 40x60+260+20 -format '%[fx:mean]' info:)
bottom=$(convert "$work/wide.png" -crop 40x40+260+870 -format '%[fx:mean]' info:)
echo "beside the view: brightness $top at the top, $bottom at the bottom"
awk -v t="$top" -v b="$bottom" 'BEGIN { exit !(t > 0.25 && b > 0.12 && t > b + 0.08) }' ||
    { echo "FAIL: beside the view no sky fading deeper ($top at the top, $bottom at the bottom)"; exit 1; }

# No display, or one that cannot be reached (nothing serves display 65530
# here): a clear message that says which, names the headless commands, status 1.
for case in "unset|no display found (DISPLAY and WAYLAND_DISPLAY are not set)" \
    "DISPLAY=:65530|cannot connect to the display (DISPLAY=:65530)"; do
    envs=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
    [ "${case%%|*}" = unset ] || envs+=("${case%%|*}")
    out=$(env "${envs[@]}" "$exe" --data-dir "$work/data" 2>&1)
    status=$?
    [ "$status" -eq 1 ] || { echo "FAIL: ${case%%|*}: the status was $status"; echo "$out"; exit 1; }
    grep -qF "${case#*|}" <<<"$out" || { echo "FAIL: ${case%%|*}: not '${case#*|}'"; echo "$out"; exit 1; }
    grep -q "confectory script FILE" <<<"$out" && grep -q "confectory simulate" <<<"$out" ||
        { echo "FAIL: the no-display message does not name the headless commands"; echo "$out"; exit 1; }
done
echo "PASS"
