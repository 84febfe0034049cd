#!/usr/bin/env bash
# Redrawing only what changed leaves the same picture as drawing the frame
# whole: with CONFECTORY_CHECK_REDRAW=N the game draws every Nth frame a
# second time, whole, and compares the two pictures pixel for pixel. Checked
# on a busy factory in the designed window and in a wide one (bars beside the
# 3D view), and through real clicks that open and close a panel, buy
# machines and sell the box.
set -u
exe=${1:?usage: redraw.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xdotool python3
timeout 280 "$xserver" 1100x1280x24 python3 - "$exe" "$work" "$here/lib" <<'PY'
import os, re, shutil, subprocess, sys
exe, work, lib = sys.argv[1:4]
sys.path.insert(0, lib)
from drive import Game, in_level, seed_save  # noqa: E402


def verdict(out, what):
    """The game's closing line; exits 77 where every frame was drawn whole."""
    m = re.search(r"redraw check: (\d+) of (\d+) checks differed(.*)", out)
    if not m:
        raise SystemExit("FAIL (%s): no redraw check line in the game's output:\n%s" % (what, out))
    missed, checks, whole = int(m.group(1)), int(m.group(2)), m.group(3)
    if whole:
        print("skipped: every frame is drawn whole here, so there is no partial redraw to check")
        sys.exit(77)
    errors = [l for l in out.splitlines() if "redraw check:" in l and "[error]" in l]
    print("%s: %d of %d checks differed" % (what, missed, checks))
    if missed or errors:
        raise SystemExit("FAIL (%s): %s" % (what, "\n".join(errors[:5])))
    if checks < 20:
        raise SystemExit("FAIL (%s): only %d checks ran" % (what, checks))


factory = os.path.join(work, "factory")
seed_save(exe, factory, ["set tutorialIndex 4", "set levelData.0.machineCounters [4,3,3,2,1,1,0]"])
for size in ("720x1280", "1100x900"):
    data = os.path.join(work, "run-" + size)
    shutil.copytree(factory, data)
    env = dict(os.environ, CONFECTORY_CHECK_REDRAW="3", CONFECTORY_BENCH_FRAMES="240")
    run = subprocess.run([exe, "--data-dir", data, "--window", size], env=env,
                         capture_output=True, text=True, timeout=200)
    out = run.stdout + run.stderr
    verdict(out, "a busy factory at " + size)
    if run.returncode != 0:
        raise SystemExit("FAIL: the game exited with %d at %s:\n%s" % (run.returncode, size, out))

# Clicks: a fresh game's first machines and sale, the store opened and closed.
os.environ["CONFECTORY_CHECK_REDRAW"] = "2"
fresh = os.path.join(work, "fresh")
seed_save(exe, fresh, ["set tutorialIndex 4", "set totalCash 200"])
log_path = os.path.join(work, "log")
g = Game(exe, fresh, os.path.join(work, "ui.json"), open(log_path, "w"))
try:
    g.wait(lambda d: in_level(d) and g.control("AddMachineBtn", d), 90, "the level")
    for _ in range(3):
        g.click("AddMachineBtn")
    g.click("SellBtn")
    g.click("ShopBtn")
    g.wait(lambda d: g.control("CloseBtn", d) is not None, 20, "the store")
    g.close_panel("CloseBtn")
    g.click("SellBtn")
finally:
    g.quit()
verdict(open(log_path).read(), "clicks")
print("PASS")
PY
