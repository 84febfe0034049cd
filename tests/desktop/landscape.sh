#!/usr/bin/env bash
# A landscape window (1280 x 720) played with real clicks: the overlay takes the
# whole window at two thirds of its designed size (not the 9:16 strip's 0.56),
# the 3D view is the centred strip at full height; the store opens inside the
# window and closes again, a machine is bought, and a sale's takings float up
# over the box inside the 3D view, drawn in gold.
set -u
exe=${1:?usage: landscape.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xdotool python3 import convert
timeout 280 "$xserver" 1280x720x24 python3 - "$exe" "$work" "$here/lib" <<'PY'
import os, subprocess, sys, time
exe, work, lib = sys.argv[1:4]
sys.path.insert(0, lib)
from drive import Game, check_layout, in_level, seed_save  # noqa: E402

W, H = 1280, 720
data = os.path.join(work, "data")
seed_save(exe, data, ["set tutorialIndex 4", "set totalCash 400", "set doubleSpeedBtn true",
                      "set levelData.0.machineCounters [3,0,0,0,0,0,0]"])
g = Game(exe, data, os.path.join(work, "ui.json"), open(os.path.join(work, "log"), "w"),
         window="%dx%d" % (W, H))


def on_window(d, state):
    for c in d["controls"]:
        x, y, w, h = c["rect"]
        if x < 0 or y < 0 or x + w > W or y + h > H:
            raise SystemExit("FAIL (%s): %s %s is off the %dx%d window" % (state, c["name"], c["rect"], W, H))


try:
    d = g.wait(lambda d: in_level(d) and g.control("SpeedUpBtn", d), 90, "the level")
    time.sleep(4)  # the level's title card goes
    d = g.wait(lambda d: True)
    check_layout(d, "landscape factory")
    on_window(d, "landscape factory")
    view = d["view"]
    print("3D view", view)
    if abs(view[2] - 405) > 1 or view[3] != H or abs(view[0] + view[2] / 2 - W / 2) > 1:
        raise SystemExit("FAIL: the 3D view %s is not the centred 9:16 strip at full height" % view)
    # Two thirds of the designed 110-pixel Sell button, not the strip's 62 pixels.
    sell = g.control("SellBtn", d)["rect"]
    if sell[3] < 72:
        raise SystemExit("FAIL: the Sell button is %d px high: the overlay is not at 2/3" % sell[3])
    xs = [c["rect"][0] for c in d["controls"]] + [c["rect"][0] + c["rect"][2] for c in d["controls"]]
    if min(xs) > view[0] - 200 or max(xs) < view[0] + view[2] + 200:
        raise SystemExit("FAIL: the controls keep to the strip (%d to %d)" % (min(xs), max(xs)))

    g.click("ShopBtn")
    d = g.wait(lambda d: g.control("CloseBtn", d) is not None and g.control("SweetTab", d), 20, "the store")
    time.sleep(1.0)
    d = g.wait(lambda d: True)
    check_layout(d, "landscape store")
    on_window(d, "landscape store")
    g.close_panel("CloseBtn")

    price = g.control("AddMachineBtn")["text"]
    g.click("AddMachineBtn")
    g.wait(lambda d: g.control("AddMachineBtn", d) is None or g.control("AddMachineBtn", d)["text"] != price,
           20, "a machine bought (the price was %r)" % price)
    print("bought a machine: %r, then %r" % (price, g.control("AddMachineBtn")["text"]))

    # A sale once the box holds something (a click that lands mid-frame can be
    # missed: try again).
    for attempt in range(4):
        g.wait(lambda d: g.control("SellBtn", d) and not g.control("SellBtn", d)["text"].endswith("$0"),
               60, "sweets in the box")
        g.click("SellBtn")
        try:
            d = g.wait(lambda d: len(d["takings"]) > 0, 6, "the takings of the sale")
            break
        except SystemExit:
            if attempt == 3:
                raise
    t = d["takings"][-1]
    shot = os.path.join(work, "sale.png")
    g.shot(shot)
    cx, cy = t[0] + t[2] / 2.0, t[1] + t[3] / 2.0
    print("takings at %s over the view %s" % (t, view))
    if not (view[0] <= cx <= view[0] + view[2] and view[1] <= cy <= view[1] + view[3]):
        raise SystemExit("FAIL: the takings %s are outside the 3D view %s" % (t, view))
    # Gold text in the takings' place (the picture may be a frame on: the rectangle grown).
    box = "%dx%d+%d+%d" % (t[2] + 40, t[3] + 80, max(0, t[0] - 20), max(0, t[1] - 60))
    out = subprocess.run(["convert", shot, "-crop", box, "-fx", "r>0.85 && g>0.7 && g<0.95 && b<0.45",
                          "-format", "%[fx:mean*w*h]", "info:"], capture_output=True, text=True).stdout
    gold = float(out or 0)
    print("gold pixels round the takings: %d" % gold)
    if gold < 60:
        raise SystemExit("FAIL: no gold takings drawn round %s (%d gold pixels)" % (t, gold))
finally:
    g.quit()
print("PASS")
PY
