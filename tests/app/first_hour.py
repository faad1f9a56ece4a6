#!/usr/bin/env python3
"""A new player's first hour with the shipped executable, headless, from an empty data dir.

The driver plays as a player: it only taps controls the state dump lists as visible and
reachable by a tap (screen buttons with "hit", and the pins among the colliders), at their
centre, by pixel. Each step replays the current app launch from its start with one more tap
(the headless game is deterministic), so every dump is the state right after that tap. A
launch ends after a level's NEXT; the next launch starts from the data the last one left, as
a returning player does. It fails on:
  - a soft-lock: no control to tap and no verdict for 10 s of play;
  - two overlays (pop-ups, pages over the level or menu) open at once;
  - coins credited that nothing on screen or in a toast announced;
  - a balance that falls without a purchase.

usage: first_hour.py PINFISH SOURCE_DIR [--keep DIR]
"""
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXE, SRC = sys.argv[1], sys.argv[2]
KEEP = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None

FIRST_DAY = "2027-01-04T09:00:00Z"
LOSS = 9  # the level lost once (by its .fail script) and retried
NEXT_DAY = "2027-01-05T09:30:00Z"

# Overlays: the first two parts of an object path that belong to a pop-up or a page opened
# over the level or the menu. Two of these with something on screen at once is a storm.
OVERLAYS = {
    "WelcomeCanvas/WelcomeGift": "welcome gift",
    "Canvas/Page6": "new fish",
    "Canvas/FishSelect": "fish page",
    "Canvas/Pause": "pause page",
    "Canvas/LevelSelection": "level selection",
}
OVERLAY_PARTS = ("Offers", "Reward", "Daily", "Gift", "Coins", "Watch", "Rate", "Share", "Exit", "Chest",
                 "MenuAd", "Offline", "Settings", "Special", "Unlock", "Spl")
# Closing order for pop-ups the player did not come for: take what is offered, else close.
CLOSERS = ("ClaimBtn", "ClaimFreeBtn", "CollectBtn", "OkBtn", "LaterBtn", "NoThanksBtn", "NoBtn", "CloseBtn",
           "BackBtn", "Close", "XBtn", "ContinueBtn")
NOT_CONTROLS = ("Strip",)  # the house banner advert: never the way on


class Failure(Exception):
    pass


def reached(button):
    """A tap at the button's centre reaches it (the dump names what takes that tap)."""
    return button.get("hit") == button["path"]


# The pages a level or the menu is made of: what sits on them is no overlay.
BASE = ("Canvas/MenuPage", "Canvas/InGame", "Canvas/Complete", "Canvas/Fail", "HouseBanner", "Canvas/LoadingDelay")


def overlay_of(path):
    if path.startswith(BASE):
        return None
    parts = path.split("/")
    key = "/".join(parts[:2])
    if key in OVERLAYS:
        return OVERLAYS[key]
    for p in parts[:3]:
        for word in OVERLAY_PARTS:
            if word in p and not p.endswith("Btn") and p not in ("OffersCanvas", "RewardCanvas", "ShellCanvas"):
                return p
    return None


class Game:
    def __init__(self, root):
        self.root = root
        self.data = os.path.join(root, "data")
        os.makedirs(self.data)
        self.coins = 0
        self.announced = set()
        self.seen = set()
        self.milestones = []
        self.log = []
        self.runs = 0

    # ---- one app launch, replayed a tap at a time ------------------------------------------
    def launch(self, clock):
        self.clock = clock
        self.snap = os.path.join(self.root, "snap")
        shutil.rmtree(self.snap, ignore_errors=True)
        shutil.copytree(self.data, self.snap)
        self.script = ["0.2 scene"]
        self.seg_abs = None      # run time at which the current scene's script clock started
        self.last_rel = 0.05     # script time of the last step in this scene
        self.length = 1.5
        self.no_control_since = None
        self.purchase = False
        self.state = self.run(self.length)

    def work(self):
        return os.path.join(self.root, "work")

    def run(self, length, extra=()):
        work = self.work()
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(self.snap, work)
        script = self.script + list(extra)
        with open(os.path.join(self.root, "s.script"), "w") as f:
            f.write("\n".join(script) + "\n")
        dump = os.path.join(self.root, "s.json")
        if os.path.exists(dump):
            os.remove(dump)
        cmd = [EXE, "--headless", "--seconds", "%.2f" % length, "--clock", self.clock, "--data-dir", work,
               "--script", os.path.join(self.root, "s.script"), "--dump-state", dump]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
        self.runs += 1
        if p.returncode != 0:
            raise Failure("the game exited with %d:\n%s%s" % (p.returncode, p.stdout[-2000:], p.stderr[-2000:]))
        with open(dump) as f:
            st = json.load(f)
        st["_out"] = p.stdout + p.stderr
        self.script = script
        self.length = length
        stat = st["statics"]
        start = stat["GameHost.runSeconds"] - stat["GameHost.sceneSeconds"]
        if self.seg_abs is not None and abs(start - self.seg_abs) > 0.02 and len(self.script) > 1:
            # A new scene since the last step: later steps count from its start.
            self.script.append("%.2f scene" % self.last_rel)
            self.last_rel = 0.05
        self.seg_abs = start
        self.check(st)
        self.state = st
        return st

    def now(self):
        return self.state["statics"]["GameHost.sceneSeconds"]

    def tap(self, control, wait=1.0):
        """Taps a control from the last dump at its centre, then plays `wait` seconds."""
        t = max(self.now(), self.last_rel) + 0.05
        x, y = control["x"] + control["w"] / 2, control["y"] + control["h"] / 2
        self.script.append("%.2f down %.1f %.1f" % (t, x, y))
        self.script.append("%.2f up" % (t + 0.05))
        self.last_rel = t + 0.05
        self.log.append("%s: tap %s" % (self.state["scene"], control["name"]))
        return self.run(self.seg_abs + t + wait)

    def wait(self, seconds):
        return self.run(self.length + seconds)

    # ---- what the dump shows --------------------------------------------------------------
    def buttons(self, st=None):
        st = st or self.state
        return [b for b in st["screen"]["buttons"]
                if reached(b) and b["interactable"] and b["name"] not in NOT_CONTROLS]

    def button(self, name, st=None):
        for b in self.buttons(st):
            if b["name"] == name:
                return b
        return None

    def pins(self, st=None):
        st = st or self.state
        if not st["statics"].get("GameManager.gameActive"):
            return []
        return [c for c in st["screen"]["colliders"] if c["name"].startswith("Pin")]

    def overlays(self, st=None):
        st = st or self.state
        found = set()
        for path in st["texts"]:
            o = overlay_of(path)
            if o:
                found.add(o)
        for b in st["screen"]["buttons"]:
            o = overlay_of(b["path"])
            if o and reached(b):
                found.add(o)
        return found

    def check(self, st):
        where = "%s at %.1f s of launch %s" % (st["scene"], st["statics"]["GameHost.runSeconds"], self.clock)
        shown = self.overlays(st)
        self.seen |= shown
        if len(shown) > 1:
            raise Failure("two overlays at once (%s) in %s" % (", ".join(sorted(shown)), where))
        coins = st["settings"].get("totalCoins", {}).get("value", 0)
        if coins < self.coins and not self.purchase:
            raise Failure("the balance fell from %d to %d without a purchase in %s" % (self.coins, coins, where))
        # What the screen has shown since the balance last changed: amounts a credit may be.
        for text in st["texts"].values():
            self.announced.update(int(n) for n in re.findall(r"\d+", str(text)) if 0 < int(n) < 100000)
        self.announced.update(int(n) for n in re.findall(r"toast: (\d+) coins", st["_out"]))
        if coins > self.coins:
            gained = coins - self.coins
            amounts = sorted(n for n in self.announced if n <= gained)
            if not any(sum(c) == gained for k in (1, 2, 3) for c in itertools.combinations(amounts, k)):
                raise Failure("%d coins credited unannounced in %s (announced: %s)" % (gained, where, amounts))
        if coins != self.coins:
            self.announced = set()
        self.coins = coins
        self.purchase = False
        judged = st["statics"].get("GameManager.verdict", 0) not in (0, "None", None)
        controls = self.buttons(st) or self.pins(st)
        t = st["statics"]["GameHost.runSeconds"]
        if controls or judged:
            self.no_control_since = None
        elif self.no_control_since is None:
            self.no_control_since = t
        elif t - self.no_control_since >= 10:
            raise Failure("soft-lock: no control to tap and no verdict for 10 s in %s" % where)

    # ---- helpers a player uses -------------------------------------------------------------
    def until(self, what, seconds=12.0, step=1.0):
        """Plays on until `what()` holds, closing pop-ups that are not what the player came for."""
        waited = 0.0
        while not what():
            if waited >= seconds:
                raise Failure("waited %.0f s for %s; on screen: %s; log: %s" %
                              (seconds, what.__doc__ or "a state", [b["name"] for b in self.buttons()],
                               self.log[-6:]))
            self.wait(step)
            waited += step

    def close_popups(self, keep=()):
        for _ in range(6):
            shown = self.overlays() - set(keep)
            if not shown:
                return
            for name in CLOSERS:
                b = self.button(name)
                if b and overlay_of(b["path"]):
                    self.tap(b, 1.5)
                    break
            else:
                self.wait(1.0)

    def end_launch(self):
        shutil.rmtree(self.data)
        shutil.copytree(self.work(), self.data)


def solution(level):
    path = os.path.join(SRC, "assets", "levels", "level_%03d.%s" % (level, "solution"))
    steps = []
    for line in open(path):
        line = line.split("#")[0].strip()
        if line:
            steps.append(line.split())
    return steps


def play(g, level, script_name="solution"):
    """Plays the level by its script: taps go to the pin the dump shows, the rest as written."""
    path = os.path.join(SRC, "assets", "levels", "level_%03d.%s" % (level, script_name))
    start = g.now()
    for line in open(path):
        line = line.split("#")[0].strip()
        if not line:
            continue
        t, verb, *rest = line.split()
        t = start + float(t) - 1.5 + 0.2  # the script's first step comes 1.5 s after the load
        if verb == "tap":
            if g.now() < t - 0.05:
                g.run(g.seg_abs + t - 0.02)
            pin = next((c for c in g.pins() if c["name"] == rest[0]), None)
            if pin is None:
                raise Failure("level %d: no %s to tap (level in play: %s; controls: %s): a soft-lock" %
                              (level, rest[0], g.state["statics"].get("GameManager.gameActive"),
                               [b["name"] for b in g.buttons()]))
            x, y = pin["x"] + pin["w"] / 2, pin["y"] + pin["h"] / 2
            g.script += ["%.2f down %.1f %.1f" % (t, x, y), "%.2f up" % (t + 0.05)]
            g.last_rel = t + 0.05
        else:
            g.script.append("%.2f %s %s" % (t, verb, " ".join(rest)))
            g.last_rel = t
    g.log.append("level %d: %s played" % (level, script_name))
    g.run(g.seg_abs + g.last_rel + 0.5)


def verdict(g):
    return g.state["statics"].get("GameManager.verdict")


def to_level(g):
    """From wherever the launch is, to a level in play."""
    def in_play():
        """a level in play"""
        return g.state["scene"] == "MainGame_New" and bool(g.state["statics"].get("GameManager.gameActive"))

    for _ in range(20):
        if in_play():
            return
        if g.state["scene"] == "MenuScene":
            g.close_popups()
            b = g.button("PlayBtn")
            if b:
                g.tap(b, 2.5)
                continue
        g.close_popups()
        g.wait(1.0)
    raise Failure("no level to play; on screen: %s" % [b["name"] for b in g.buttons()])


def finish_level(g, level, extra=None):
    """After a win: waits for the level-complete page, takes what it offers, then NEXT."""
    def complete_page():
        """the level-complete page"""
        g.close_popups()
        return bool(g.button("NextBtn") or g.button("BossBtn") or g.button("ChestBtn"))

    g.until(complete_page, 25)
    if extra:
        extra()  # an eager player: at once, while the page may still be counting its coins
        g.until(complete_page, 10)
    g.wait(5.0)  # the page counts its score and coins up and pays them
    g.close_popups()
    g.until(lambda: bool(g.button("NextBtn") or g.button("BossBtn")), 10)
    b = g.button("NextBtn") or g.button("BossBtn")
    g.tap(b, 3.0)
    g.log.append("level %d done" % level)


def open_chests(g):
    """As an eager player: the chest button the moment it is there, the chests in quick
    succession, BACK as soon as it can be tapped. Every prize must land where it is shown."""
    g.until(lambda: bool(g.button("ChestBtn")), 8, 0.5)
    g.tap(g.button("ChestBtn"), 1.0)
    for i in range(3):
        chest = next((b for b in g.buttons() if b["name"].startswith("Chest") and b["name"] != "ChestBtn"), None)
        if chest is None:
            raise Failure("the chest page shows no chest to open")
        g.tap(chest, 0.3)
    g.until(lambda: bool(g.button("BackBtn")), 6, 0.25)
    g.tap(g.button("BackBtn"), 2.0)
    paid = g.coins
    g.wait(6.0)  # back on the level-complete page: as it was, nothing paid again
    if g.coins != paid:
        raise Failure("the level-complete page paid again after the chest page (%d -> %d)" % (paid, g.coins))
    g.log.append("chests opened")
    g.milestones.append("chests opened")


def buy_fish(g):
    """In a level: the fish page, the cheapest fish on sale, BUY, then SELECT."""
    g.close_popups()
    g.tap(g.button("FishBtn"), 2.0)
    before = g.coins
    g.tap(g.button("Tile2"), 1.0)
    buy = g.button("BuyBtn")
    if not buy:
        raise Failure("the fish page offers no BUY for fish 2 with %d coins" % g.coins)
    g.purchase = True
    g.tap(buy, 1.5)
    if g.coins != before - 2000:
        raise Failure("buying fish 2 took %d coins, not its 2000" % (before - g.coins))
    g.tap(g.button("SelectBtn"), 2.0)
    if g.state["statics"]["FishesHandler.selectedFish"] != 1:
        raise Failure("the bought fish is not the one in the level")


def menu_visits(g, done):
    """A returning player in the menu: settings, rate, the follow button, the exit panel."""
    g.launch(FIRST_DAY)
    g.until(lambda: g.state["scene"] == "MenuScene", 8)
    def menu_free():
        """the menu with nothing over it"""
        g.close_popups()
        return bool(g.button("SettingsBtn"))

    g.until(menu_free, 8)
    g.tap(g.button("SettingsBtn"), 1.5)
    if "SettingsPage" not in g.overlays():
        raise Failure("SETTINGS opened nothing: %s" % g.overlays())
    g.tap(g.button("BackBtn"), 1.5)
    done.append("settings")
    g.until(menu_free, 8)
    g.tap(g.button("LevelsBtn"), 1.5)
    if "level selection" not in g.overlays() or not any(re.fullmatch(r"Level\d+", b["name"]) for b in g.buttons()):
        raise Failure("LEVELS opened no level list: %s" % g.overlays())
    g.tap(g.button("BackBtn"), 1.5)
    done.append("level selection")
    if g.button("RateBtn"):
        g.tap(g.button("RateBtn"), 1.5)
        g.close_popups()
        done.append("rate")
    social = next((b for b in g.buttons() if b["path"].startswith("Canvas/MenuPage/SocialPanel")), None)
    if social:
        g.tap(social, 3.0)  # pays what it shows, announced
        done.append("follow button")
    g.script.append("%.2f key escape" % (g.now() + 0.05))
    g.last_rel = g.now() + 0.05
    g.run(g.seg_abs + g.last_rel + 1.5)
    exit_panel = [o for o in g.overlays() if "Exit" in o]
    if not exit_panel:
        raise Failure("the back key opened no exit panel: %s" % g.overlays())
    g.close_popups()
    if g.overlays():
        raise Failure("the exit panel stays: %s" % g.overlays())
    done.append("exit panel")
    g.end_launch()


def main():
    root = KEEP or tempfile.mkdtemp(prefix="pinfish-first-hour-")
    if KEEP:
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
    g = Game(root)
    done = []
    try:
        for level in range(1, 16):
            # A new player plays the first six levels in one go: the fish meter fills at the
            # fifth (every first win counts), and the sixth follows its "Later". Later levels
            # are one launch each, as a returning player comes back.
            if level == 1 or level > 6:
                g.launch(FIRST_DAY)
            to_level(g)
            if level == 6:
                # After "Later" on the new-fish pop-up: the fish page from the level and X.
                g.tap(g.button("FishBtn"), 2.0)
                g.tap(g.button("CloseBtn"), 2.5)
                done.append("fish page opened and closed in play")
            if level == LOSS:  # one loss, then RETRY
                play(g, level, "fail")
                g.until(lambda: bool(g.button("RetryBtn")), 12)
                g.tap(g.button("RetryBtn"), 3.0)
                to_level(g)
                done.append("lost level %d and retried" % level)
            play(g, level)
            g.until(lambda: verdict(g) not in (0, None, "None"), 25)
            extra = None
            if g.state["settings"].get("_keysCollected", {}).get("value", 0) >= 3:
                extra = lambda: open_chests(g)
            finish_level(g, level, extra)
            if level >= 6:
                g.end_launch()
            done.append("level %d" % level)
            done += g.milestones
            g.milestones = []
            if g.coins >= 2000 and "bought a fish" not in done:
                g.launch(FIRST_DAY)
                to_level(g)
                buy_fish(g)
                g.end_launch()
                done.append("bought a fish")
        if "bought a fish" not in done:
            raise Failure("no fish bought: %d coins, fish available %s" %
                          (g.coins, g.state["settings"].get("_fishesAvail")))
        menu_visits(g, done)
        # The next day: the seven-day reward's next day, claimed.
        day = g.state["settings"].get("RewardDay", {}).get("value", 0)
        g.launch(NEXT_DAY)
        for _ in range(12):
            if g.state["settings"].get("RewardDay", {}).get("value", 0) > day:
                break
            if g.state["scene"] == "MenuScene" and not g.overlays() and g.button("PlayBtn"):
                g.tap(g.button("PlayBtn"), 3.0)
            g.close_popups()
            g.wait(1.0)
        if g.state["settings"].get("RewardDay", {}).get("value", 0) <= day:
            raise Failure("the next day brought no seven-day reward (day %d)" % day)
        done.append("seven-day reward of day %d claimed the next day" % (day + 1))
        for page in ("welcome gift", "new fish", "RatePage", "SharePage", "SettingsPage", "ExitPanel"):
            if page not in g.seen:
                raise Failure("the first hour never showed %s" % page)
        print("first hour: " + "; ".join(done))
        print("overlays met: " + ", ".join(sorted(g.seen)))
        print("%d runs of the game" % g.runs)
    except Failure as e:
        print("FAILED: %s" % e)
        print("done before: " + "; ".join(done))
        print("last steps: " + "; ".join(g.log[-12:]))
        return 1
    finally:
        if not KEEP:
            shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
