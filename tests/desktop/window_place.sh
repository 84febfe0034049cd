#!/usr/bin/env bash
# The first window on a 1920 x 1080 screen fits it at 9:16, centred; moved and
# resized, the window opens there again in the next run (remembered beside the
# save when a data directory is given); an unreadable memory is said and the
# fitted place taken. Taps show no haptics badge on a desktop, which cannot
# vibrate.
set -u
exe=${1:?usage: window_place.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xdotool python3 import convert
timeout 280 "$xserver" 1920x1080x24 python3 - "$exe" "$work" "$here/lib" <<'PY'
import json, os, subprocess, sys, time
exe, work, lib = sys.argv[1:4]
sys.path.insert(0, lib)
from drive import Game, in_level, seed_save  # noqa: E402

data = os.path.join(work, "data")
memory = os.path.join(data, "window.json")
# Past the tutorial, so that a tap on the floor speeds the factory up (and buzzes).
seed_save(exe, data, ["set tutorialIndex 4"])


def start(tag):
    log = open(os.path.join(work, "log-" + tag), "w")
    g = Game(exe, data, os.path.join(work, "ui-" + tag + ".json"), log, window=None)
    g.wait(lambda d: in_level(d), 90, "the level (%s)" % tag)
    return g


def geometry(g):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", g.find_window()],
                         capture_output=True, text=True, check=True).stdout
    v = dict(line.split("=", 1) for line in out.split())
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


# --- the first run: fitted, centred, 9:16 --------------------------------------------------
g = start("first")
try:
    x, y, w, h = geometry(g)
    print("first window: %dx%d at %d,%d" % (w, h, x, y))
    if not (h <= 1080 and y >= 0 and y + h <= 1080 and abs(w * 16 - h * 9) <= 16
            and abs(x + w / 2 - 960) <= 2 and h >= 900):
        raise SystemExit("FAIL: the first window %dx%d at %d,%d does not fit 1920x1080 at 9:16, centred"
                         % (w, h, x, y))

    # Taps on the floor: no badge where a phone would vibrate (under the cash panel).
    time.sleep(3)  # the title card goes
    scale = w / 720.0
    for attempt in range(6):
        g.click_at(w // 2, int(h * 0.45))
        shot = os.path.join(work, "tap-%d.png" % attempt)
        subprocess.run(["import", "-window", g.window, shot], check=True, timeout=30)
        crop = "%dx%d+%d+%d" % (int(160 * scale), int(44 * scale), int(w / 2 - 80 * scale), int(158 * scale))
        white = subprocess.run(["convert", shot, "-crop", crop, "-fuzz", "12%", "-fill", "black",
                                "+opaque", "white", "-fill", "white", "-opaque", "white",
                                "-format", "%[fx:mean]", "info:"],
                               capture_output=True, text=True).stdout.strip()
        print("tap %d: white share under the cash panel %s" % (attempt, white))
        if float(white or 0) > 0.4:
            raise SystemExit("FAIL: a haptics badge shows after a tap (white share %s)" % white)
        time.sleep(0.3)

    subprocess.run(["xdotool", "windowsize", g.window, "540", "960"], check=True)
    subprocess.run(["xdotool", "windowmove", g.window, "100", "40"], check=True)
    time.sleep(1.0)
    moved = geometry(g)
    print("moved to %dx%d at %d,%d" % (moved[2], moved[3], moved[0], moved[1]))
finally:
    g.quit()
if not os.path.exists(memory):
    raise SystemExit("FAIL: no window place remembered in %s" % memory)
print("remembered:", open(memory).read().strip())

# --- the next run: where it was left --------------------------------------------------------
g = start("second")
try:
    again = geometry(g)
    print("second window: %dx%d at %d,%d" % (again[2], again[3], again[0], again[1]))
    if again != moved:
        raise SystemExit("FAIL: the window opened at %s, not where it was left %s" % (again, moved))
finally:
    g.quit()

# --- an unreadable memory: said, and the fitted place ---------------------------------------
with open(memory, "w") as f:
    f.write('{"x": "left"}')
g = start("third")
try:
    third = geometry(g)
    if (third[2], third[3]) != (w, h):
        raise SystemExit("FAIL: with an unreadable memory the window is %s, not the fitted %dx%d"
                         % (third, w, h))
finally:
    g.quit()
log = open(os.path.join(work, "log-third")).read()
if "window.json" not in log:
    raise SystemExit("FAIL: the unreadable window memory is not reported:\n" + log)
print("PASS")
PY
