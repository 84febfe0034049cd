"""A tour of the game's screens in a real window, checking the layout rules
on each and, with --shots DIR, saving a screenshot of each.
Usage: tour.py EXE WORKDIR [--shots DIR]"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from drive import Game, check_layout, in_level, inside  # noqa: E402

exe, work = sys.argv[1], sys.argv[2]
shots = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--shots" else None


def shot(game, name):
    if shots:
        game.shot(os.path.join(shots, name + ".png"))


def start(data):
    log = open(os.path.join(work, "log-" + os.path.basename(data)), "w")
    return Game(exe, data, os.path.join(work, "ui-" + os.path.basename(data) + ".json"), log)


def hand_over(d, name):
    h = d["hand"]
    for c in d["controls"]:
        if c["name"] == name and h["visible"]:
            return inside(c["rect"], h["tip"], 4)
    return False


def save(data, lines):
    os.makedirs(data, exist_ok=True)
    script = "wait 6\n" + "".join(l + "\n" for l in lines) + "quit\n"
    subprocess.run([exe, "script", "-", "--data-dir", data], input=script, text=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


# --- a new game: the tutorial's hand and sentence, prices in sight ----------------------
g = start(os.path.join(work, "new"))
try:
    d = g.wait(lambda d: in_level(d) and hand_over(d, "AddMachineBtn"), 90, "the first tutorial step")
    check_layout(d, "new game, tutorial step 1")
    time.sleep(3)  # the level's title card goes
    shot(g, "01-new-game-tutorial")
    g.click("AddMachineBtn")
    d = g.wait(lambda d: hand_over(d, "SellBtn"), 90, "the hand over the sell button")
    check_layout(d, "tutorial step 2")
    shot(g, "02-tutorial-sell")
finally:
    g.quit()

# --- a busy factory: every boost unlocked ---------------------------------------------
rich = os.path.join(work, "rich")
save(rich, ["set tutorialIndex 4", "set totalCash 30", "set doubleSpeedBtn true",
            "set doublePriceBtn true", "set autoTapBtn true",
            "set levelData.0.machineCounters [4,3,3,2,1,1,0]"])
g = start(rich)
try:
    d = g.wait(lambda d: in_level(d) and g.control("SpeedUpBtn", d), 90, "the boosts")
    time.sleep(1.0)
    shot(g, "03-level-celebration")
    time.sleep(2.5)
    d = g.wait(lambda d: True)
    check_layout(d, "boosts unlocked")
    invest = g.control("InvestmentBtn", d)
    if "$50" not in invest["text"] or "AD" not in invest["text"]:
        raise SystemExit("FAIL: the unaffordable investment shows %r, not its price and the advert mark"
                         % invest["text"])
    shot(g, "04-factory")
    time.sleep(2.0)
    g.click("SellBtn")
    time.sleep(0.35)
    g.shot(os.path.join(work, "sale-a.png"))
    time.sleep(0.6)
    g.shot(os.path.join(work, "sale-b.png"))
    if shots:
        subprocess.run(["cp", os.path.join(work, "sale-a.png"), os.path.join(shots, "05-sale.png")])
    # The leaving box moves: the picture round the box's spot changes between the frames.
    diff = subprocess.run(["compare", "-metric", "AE", "-fuzz", "8%",
                           "-extract", "200x140+260+260",
                           os.path.join(work, "sale-a.png"), os.path.join(work, "sale-b.png"),
                           "null:"], capture_output=True, text=True).stderr.strip()
    print("sale: %s pixels changed round the box" % diff)
    if float(diff.split()[0]) < 1500:
        raise SystemExit("FAIL: the leaving box does not visibly move (%s pixels changed)" % diff)

    for opener, closer, name in (("ShopBtn", "CloseBtn", "06-store"),
                                 ("SettingsBtn", "CloseBtn", "07-settings"),
                                 ("MarketBtn", "MarketBackBtn", "08-market")):
        g.click(opener)
        time.sleep(1.5)
        d = g.wait(lambda d: g.control(closer, d) is not None, 20, closer)
        check_layout(d, name[3:])
        if name == "08-market":
            for _ in range(5):
                g.click("PromoteBtn")
                time.sleep(0.3)
            time.sleep(6.0)
        shot(g, name)
        g.click(closer)
        g.wait(lambda d: g.control("SellBtn", d) is not None, 20, "the factory again")
        time.sleep(0.8)

    # A boost: the sandbox advert, then the boost running.
    g.click("SpeedUpBtn")
    d = g.wait(lambda d: d["advert"] is not None, 30, "the rewarded advert")
    check_layout(d, "advert")
    shot(g, "09-advert")
    d = g.wait(lambda d: d["advert"] and d["advert"]["closeAvailable"] and d["advert"]["rewardEarned"],
               60, "the advert's reward")
    g.click("AdvertClose")
    g.wait(lambda d: d["advert"] is None, 20, "the advert to close")
    time.sleep(1.0)
    d = g.wait(lambda d: True)
    check_layout(d, "speed boost running")
    shot(g, "10-speed-boost")
finally:
    g.quit()

# --- the other levels, each its own place ---------------------------------------------
for level in (1, 2, 3):
    if not shots:
        break
    data = os.path.join(work, "level%d" % level)
    save(data, ["set tutorialIndex 4", "set unlockedLevel %d" % level, "set selectedLevel %d" % level,
                "set levelData.%d.machineCounters [3,3,2,2,1,1,1]" % level])
    g = start(data)
    try:
        g.wait(lambda d: in_level(d), 90, "level %d" % (level + 1))
        time.sleep(5.0)
        shot(g, "%02d-level-%d" % (10 + level, level + 1))
    finally:
        g.quit()
print("PASS")
