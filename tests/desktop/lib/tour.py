"""A tour of the game's screens in a real window, checking the layout rules
on each and, with --shots DIR, saving a screenshot of each.
Usage: tour.py EXE WORKDIR [--shots DIR]"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from drive import Game, check_layout, in_level, inside, seed_save  # noqa: E402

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


# --- a new game: the tutorial's hand and sentence, prices in sight ----------------------
g = start(os.path.join(work, "new"))
try:
    d = g.wait(lambda d: in_level(d) and hand_over(d, "AddMachineBtn"), 90, "the first tutorial step")
    check_layout(d, "new game, tutorial step 1")
    # The hand is drawn: a skin-coloured finger just above its tip (it points down).
    g.shot(os.path.join(work, "hand.png"))
    tip = g.doc()["hand"]["tip"]
    pixel = subprocess.run(["convert", os.path.join(work, "hand.png"), "-format",
                            "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]",
                            "-crop", "1x1+%d+%d" % (tip[0], tip[1] - 35), "info:"],
                           capture_output=True, text=True).stdout.split()
    r, gr, b = (int(v) for v in pixel)
    print("hand: tip %s, finger pixel %s" % (tip, pixel))
    if not (r > 220 and 180 < gr < 240 and 140 < b < 210):
        raise SystemExit("FAIL: no hand drawn above the tip %s (pixel %s)" % (tip, pixel))
    time.sleep(3)  # the level's title card goes
    shot(g, "01-new-game-tutorial")
    g.click("AddMachineBtn")
    d = g.wait(lambda d: hand_over(d, "SellBtn"), 90, "the hand over the sell button")
    check_layout(d, "tutorial step 2")
    # The button asked for shows what the sale would pay, not $0.
    time.sleep(0.5)
    sell = g.control("SellBtn")["text"]
    if sell.split()[-1] in ("$0", "$"):
        raise SystemExit("FAIL: the tutorial asks for a sale of a box whose button reads %r" % sell)
    shot(g, "02-tutorial-sell")
    g.click("SellBtn")
    d = g.wait(lambda d: hand_over(d, "AddMachineBtn"), 90, "the hand over add-machine again")
    check_layout(d, "tutorial step 3")
    shot(g, "02b-tutorial-buy-again")
    g.click("AddMachineBtn")
    g.wait(lambda d: not d["hand"]["visible"], 20, "the third step to end")
    time.sleep(1.0)  # the dump is written every few frames: let it catch up

    # The third machine is the player's own purchase, once it can be paid in cash.
    def affordable(d):
        c = g.control("AddMachineBtn", d)
        return c is not None and "AD" not in c["text"]
    end = time.time() + 120
    while not affordable(g.doc()):
        if time.time() > end:
            raise SystemExit("FAIL: no cash for a third machine after two minutes of selling")
        time.sleep(4.0)
        g.click("SellBtn")
        time.sleep(1.0)
    check_layout(g.doc(), "between the tutorial's steps")
    g.click("AddMachineBtn")
    d = g.wait(lambda d: hand_over(d, "MergeBtn"), 60, "the hand over merge")
    check_layout(d, "tutorial step 4")
    shot(g, "02c-tutorial-merge")
finally:
    g.quit()

# --- a busy factory: every boost unlocked ---------------------------------------------
rich = os.path.join(work, "rich")
seed_save(exe, rich, ["set tutorialIndex 4", "set totalCash 30", "set doubleSpeedBtn true",
                      "set doublePriceBtn true", "set autoTapBtn true",
                      "set levelData.0.machineCounters [4,3,3,2,1,1,0]",
                      "set openedLevel -1"])  # the next run opens the level as for the first time
g = start(rich)
try:
    d = g.wait(lambda d: in_level(d) and g.control("SpeedUpBtn", d), 90, "the boosts")
    time.sleep(0.3)  # the title card stays 2.6 s from the level's first frame
    shot(g, "03-level-celebration")
    time.sleep(2.5)
    d = g.wait(lambda d: True)
    check_layout(d, "boosts unlocked")
    speed = g.control("SpeedUpBtn", d)["text"]
    if "+28%" not in speed:
        raise SystemExit("FAIL: the speed boost says %r, not what it does (+28%%)" % speed)
    invest = g.control("InvestmentBtn", d)
    if "$50" not in invest["text"] or "AD" not in invest["text"]:
        raise SystemExit("FAIL: the unaffordable investment shows %r, not its price and the advert mark"
                         % invest["text"])
    shot(g, "04-factory")
    time.sleep(2.0)

    def changed(a, b):
        # Pixels that differ round the box's spot at the far end of the line.
        out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "8%", "-extract", "200x140+260+260",
                              a, b, "null:"], capture_output=True, text=True).stderr.strip()
        return float(out.split()[0])

    a, b = os.path.join(work, "sale-a.png"), os.path.join(work, "sale-b.png")
    g.shot(a)
    time.sleep(0.6)
    g.shot(b)
    still = changed(a, b)  # the line running, no sale
    g.click("SellBtn")
    time.sleep(0.35)
    g.shot(a)
    time.sleep(0.6)
    g.shot(b)
    if shots:
        subprocess.run(["cp", a, os.path.join(shots, "05-sale.png")])
    moving = changed(a, b)
    print("sale: %d pixels changed round the box while it leaves, %d without a sale" % (moving, still))
    if moving < still + 1500:
        raise SystemExit("FAIL: the leaving box does not visibly move (%d against %d)" % (moving, still))

    for opener, closer, name in (("ShopBtn", "CloseBtn", "06-store"),
                                 ("SettingsBtn", "CloseBtn", "07-settings"),
                                 ("MarketBtn", "MarketBackBtn", "08-market")):
        g.click(opener)
        time.sleep(1.5)
        d = g.wait(lambda d: g.control(closer, d) is not None, 20, closer)
        check_layout(d, name[3:])
        if name == "07-settings":
            music = g.control("MusicBtn", d)["text"]
            if music != "Music On":
                raise SystemExit("FAIL: the music switch says %r, not its state" % music)
        shot(g, name)
        if name == "08-market" and shots:
            # Draw a buyer; it walks to the stall, takes a box, and diamonds fly.
            for _ in range(5):
                g.click("PromoteBtn")
                time.sleep(0.3)
            for k in range(8):
                time.sleep(2.0)
                shot(g, "08-market-buyer-%d" % k)
        g.close_panel(closer)
        time.sleep(0.8)

    # The boosts, one after the other: the sandbox advert, then each boost running.
    for n, (button, name) in enumerate((("SpeedUpBtn", "speed"), ("PriceUpBtn", "price"),
                                        ("AutoTapBtn", "auto-tap"))):
        g.click(button)
        d = g.wait(lambda d: d["advert"] is not None, 30, "the rewarded advert")
        check_layout(d, "advert")
        if n == 0:
            shot(g, "09-advert")
        d = g.wait(lambda d: d["advert"] and d["advert"]["closeAvailable"] and d["advert"]["rewardEarned"],
                   60, "the advert's reward")
        g.click("AdvertClose")
        g.wait(lambda d: d["advert"] is None, 20, "the advert to close")
        time.sleep(1.0)
        d = g.wait(lambda d: True)
        check_layout(d, name + " boost running")
        shot(g, "10-%s-boost" % name)
finally:
    g.quit()

# --- the other levels, each its own place ---------------------------------------------
for level in (1, 2, 3):
    if not shots:
        break
    data = os.path.join(work, "level%d" % level)
    seed_save(exe, data, ["set tutorialIndex 4", "set unlockedLevel %d" % level, "set selectedLevel %d" % level,
                          "set levelData.%d.machineCounters [3,3,2,2,1,1,1]" % level])
    g = start(data)
    try:
        g.wait(lambda d: in_level(d), 90, "level %d" % (level + 1))
        time.sleep(5.0)
        shot(g, "%02d-level-%d" % (10 + level, level + 1))
    finally:
        g.quit()
# --- the ad-free offer: it follows the first interstitial, 90 s of game time in ----------
if shots:
    data = os.path.join(work, "offer")
    seed_save(exe, data, ["set tutorialIndex 4", "set unlockedLevel 1", "set selectedLevel 1",
                          "set levelData.1.machineCounters [3,3,2,2,1,1,1]"])
    g = start(data)
    try:
        g.wait(lambda d: d["advert"] is not None and d["advert"]["closeAvailable"], 260,
               "the first interstitial")
        g.click("AdvertClose")
        d = g.wait(lambda d: d["advert"] is None and g.control("WatchAdsBtn", d) is not None, 30,
                   "the ad-free offer")
        time.sleep(1.0)
        d = g.wait(lambda d: True)
        check_layout(d, "ad-free offer")
        shot(g, "14-ad-free-offer")
    finally:
        g.quit()
# --- back after two hours: the welcome panel, then the goals and the statistics --------
data = os.path.join(work, "away")
seed_save(exe, data, ["set tutorialIndex 4", "set totalCash 900",
                      "set levelData.0.machineCounters [4,3,2,0,0,0,0]"])
with open(os.path.join(data, "data.json")) as f:
    record = json.load(f)
record["lastPlayed"] = time.strftime("%m/%d/%Y %H:%M:%S", time.localtime(time.time() - 7260))
record["levelData"][0]["cashPerSecond"] = 7.5
with open(os.path.join(data, "data.json"), "w") as f:
    json.dump(record, f, indent=4)
g = start(data)
try:
    d = g.wait(lambda d: in_level(d) and g.control("CollectBtn", d) is not None, 90,
               "the welcome panel")
    time.sleep(3)  # the level's title card goes
    d = g.wait(lambda d: True)
    check_layout(d, "welcome back")
    if g.control("AddMachineBtn", d) is not None:
        raise SystemExit("FAIL: the HUD's buttons can be tapped under the welcome panel")
    shot(g, "15-welcome-back")
    g.click("CollectBtn")
    g.wait(lambda d: g.control("CollectBtn", d) is None and g.control("GoalsBtn", d) is not None,
           20, "the panel to close")
    g.click("GoalsBtn")
    d = g.wait(lambda d: g.control("ClaimBtn", d) is not None, 20, "the goals panel")
    time.sleep(0.5)
    d = g.wait(lambda d: True)
    check_layout(d, "goals")
    shot(g, "16-goals")
    g.click("ClaimBtn")  # the first goal, done: five machines and more stand
    time.sleep(0.5)
    g.click("CloseBtn")
    g.wait(lambda d: g.control("StatsBtn", d) is not None, 20, "the goals panel to close")
    g.click("StatsBtn")
    d = g.wait(lambda d: g.control("CloseBtn", d) is not None and g.control("StatsBtn", d) is None,
               20, "the statistics panel")
    time.sleep(0.5)
    d = g.wait(lambda d: True)
    check_layout(d, "statistics")
    shot(g, "17-statistics")
finally:
    g.quit()
print("PASS")
