"""Screens of the game in a window of another shape than the designed 720 x 1280
(a landscape or a square one), checking the layout rules on each and saving a
screenshot of each as PREFIX-NAME.png in DIR. The display must be the window's size.
Usage: other_windows.py EXE WORKDIR WIDTHxHEIGHT DIR PREFIX"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from drive import Game, check_layout, in_level, seed_save  # noqa: E402

exe, work, size, out, prefix = sys.argv[1:6]
data = os.path.join(work, "data-" + size)
seed_save(exe, data, ["set tutorialIndex 4", "set totalCash 30", "set doubleSpeedBtn true",
                      "set doublePriceBtn true", "set autoTapBtn true",
                      "set levelData.0.machineCounters [4,3,3,2,1,1,0]"])
g = Game(exe, data, os.path.join(work, "ui-%s.json" % size), open(os.path.join(work, "log-" + size), "w"),
         window=size)


def shot(name):
    g.shot(os.path.join(out, "%s-%s.png" % (prefix, name)))


try:
    g.wait(lambda d: in_level(d) and g.control("SpeedUpBtn", d), 90, "the level")
    time.sleep(5)  # the level's title card goes
    check_layout(g.wait(lambda d: True), size + " factory")
    shot("factory")
    for opener, closer, name in (("ShopBtn", "CloseBtn", "store"), ("GoalsBtn", "CloseBtn", "goals"),
                                 ("SettingsBtn", "CloseBtn", "settings")):
        g.click(opener)
        time.sleep(1.5)
        d = g.wait(lambda d: g.control(closer, d) is not None, 20, closer)
        check_layout(d, "%s %s" % (size, name))
        shot(name)
        g.close_panel(closer)
        time.sleep(0.8)
finally:
    g.quit()
print("PASS")
