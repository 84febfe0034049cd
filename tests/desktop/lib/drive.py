"""Drives the real game window under Xvfb: reads the UI dump the game writes
(CONFECTORY_UI_DUMP), clicks controls with xdotool, grabs the screen with
ImageMagick's import, and checks the layout rules every screen must keep:
no two visible controls overlap, every text lies inside its control with a
margin, and every control's text stands out at least 4.5 : 1 from the fill
behind it, as drawn. Shared by the desktop tests and scripts/screenshots.sh."""
import json
import os
import subprocess
import sys
import time

MARGIN = 3


class Game:
    def __init__(self, exe, data, dump, log, window="720x1280"):
        """window: the size asked for, or None for the game's own choice."""
        env = dict(os.environ, CONFECTORY_UI_DUMP=dump)
        self.dump_path = dump
        args = [exe, "--data-dir", data] + (["--window", window] if window else [])
        self.proc = subprocess.Popen(args, stdout=log, stderr=log, env=env)
        self.window = None

    def doc(self):
        try:
            with open(self.dump_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait(self, pred, timeout=60.0, what="a state"):
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                raise SystemExit("FAIL: the game exited while waiting for " + what)
            d = self.doc()
            if d is not None:
                try:
                    if pred(d):
                        return d
                except (KeyError, TypeError, IndexError):
                    pass
            time.sleep(0.1)
        raise SystemExit("FAIL: timed out waiting for " + what)

    def control(self, name, d=None):
        d = d or self.doc()
        for c in d["controls"]:
            if c["name"] == name:
                return c
        return None

    def click(self, name, timeout=20.0):
        d = self.wait(lambda d: self.control(name, d) is not None, timeout, "control " + name)
        r = self.control(name, d)["rect"]
        self.click_at(r[0] + r[2] // 2, r[1] + r[3] // 2)

    def close_panel(self, closer):
        """Click a panel's close control until the factory shows again (a
        click that lands mid-frame can be missed: three tries)."""
        for attempt in range(3):
            self.click(closer)
            try:
                self.wait(lambda d: self.control("SellBtn", d) is not None, 8, "the factory again")
                return
            except SystemExit:
                if attempt == 2:
                    raise

    def find_window(self):
        """The game window's id for xdotool (looked up once)."""
        if self.window is None:
            out = subprocess.run(["xdotool", "search", "--sync", "--name", "^Confectory$"],
                                 capture_output=True, text=True, timeout=30).stdout.split()
            self.window = out[0]
        return self.window

    def click_at(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--window", self.find_window(), str(x), str(y)],
                       check=True)
        time.sleep(0.15)
        subprocess.run(["xdotool", "click", "1"], check=True)

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], check=True, timeout=30)

    def quit(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def seed_save(exe, data, lines):
    """A save in DATA made by the game itself: a headless run of six seconds,
    then the script lines given ("set tutorialIndex 4", ...)."""
    os.makedirs(data, exist_ok=True)
    script = "wait 6\n" + "".join(line + "\n" for line in lines) + "quit\n"
    subprocess.run([exe, "script", "-", "--data-dir", data], input=script, text=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def inside(r, p, margin=0):
    return r[0] + margin <= p[0] <= r[0] + r[2] - margin and r[1] + margin <= p[1] <= r[1] + r[3] - margin


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


MIN_CONTRAST = 4.5


def contrast(a, b):
    """The contrast ratio of two [r, g, b] colours, 0 to 255."""
    def lum(c):
        def lin(v):
            v = v / 255.0
            return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
        return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2])
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def layout_faults(d):
    faults = []
    cs = d["controls"]
    for c in cs:
        if c.get("textColor") is not None:
            ratio = contrast(c["textColor"], c["fill"])
            if ratio < MIN_CONTRAST:
                faults.append("%s: text %r %s on %s is %.2f:1" % (c["name"], c["text"], c["textColor"],
                                                                 c["fill"], ratio))
    for i, a in enumerate(cs):
        for b in cs[i + 1:]:
            if overlap(a["rect"], b["rect"]):
                faults.append("%s %s overlaps %s %s" % (a["name"], a["rect"], b["name"], b["rect"]))
        t = a["textRect"]
        if t is not None:
            r = a["rect"]
            if not (t[0] >= r[0] + MARGIN and t[1] >= r[1] + MARGIN and
                    t[0] + t[2] <= r[0] + r[2] - MARGIN and t[1] + t[3] <= r[1] + r[3] - MARGIN):
                faults.append("%s: text %r %s does not fit in %s" % (a["name"], a["text"], t, r))
    return faults


def tap_faults(d):
    """Taps, `buttons` and `controls` come from one rule: every control has a
    listed button (itself or one of its parts) at its centre, where a tap
    lands, and a control listed under its own name agrees on interactable."""
    faults = []
    for c in d["controls"]:
        r = c["rect"]
        cx, cy = r[0] + r[2] / 2.0, r[1] + r[3] / 2.0
        near = [b for b in d["buttons"] if abs(b["x"] - cx) <= 2 and abs(b["y"] - cy) <= 2]
        if not near:
            faults.append("%s %s: no button listed at its centre" % (c["name"], r))
        for b in near:
            if b["name"] == c["name"] and b["interactable"] != c["interactable"]:
                faults.append("%s: interactable %s as a control, %s as a button"
                              % (c["name"], c["interactable"], b["interactable"]))
    return faults


def check_layout(d, state):
    faults = layout_faults(d) + tap_faults(d)
    names = [c["name"] for c in d["controls"]]
    print("%s: %d controls %s" % (state, len(names), names))
    if faults:
        raise SystemExit("FAIL (%s): %s" % (state, "; ".join(faults)))


def in_level(d):
    return d["scene"].startswith("Level") or any(c["name"] == "SellBtn" for c in d["controls"])
