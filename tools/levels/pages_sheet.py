# Every page the screen check walks (tests/app/ScreenCheckTest.cpp, same scripts), taken
# headless from the built game the way a player reaches it, tiled into two contact sheets:
# docs/pages_portrait.png (270x480 windows) and docs/pages_landscape.png (480x270 windows).
#   python3 tools/levels/pages_sheet.py build/pinfish
#   PINFISH_PAGE_SHOTS=/tmp/pages python3 tools/levels/pages_sheet.py build/pinfish 540x960 1920x1080
import os, subprocess, sys, tempfile

from contact_sheet import read_png, write_png, REPO

GAP, COLS = 6, 6
# The same pages and scripts as the screen check (tests/app/ScreenCheckTest.cpp).
CLOSE_ALL = "5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n"


def OPEN(what):
    return CLOSE_ALL + "10.5 " + what + "\n14.5 tap Close\n"


def solution(level):
    """A level's solution steps and the time of the last."""
    lines = [l.split("#")[0].strip() for l in open(os.path.join(REPO, "assets", "levels", "level_%03d.solution" % level))]
    lines = [l for l in lines if l]
    return "".join(l + "\n" for l in lines), float(lines[-1].split()[0])


# Level 10 won and NEXT: level 11 is the bonus round against the clock, won too (as the screen check).
_TEN, _LAST10 = solution(10)
_ELEVEN, BONUS_END = solution(11)
BONUS_SCENE = _LAST10 + 8.0
BONUS = _TEN + "%.2f tap NextBtn\n%.2f scene\n" % (BONUS_SCENE, BONUS_SCENE) + _ELEVEN

# A returning player's menu: its adverts closed, PLAY, then the level's solution ("SOLVE@T":
# the shipped solution of the level played, each step T seconds later).
PLAY_AND_SOLVE = CLOSE_ALL + "10.5 tap PlayBtn\n10.5 scene\nSOLVE@1.5\n"
# Levels 1 to 5 open in the level scene: its start advert closed, the solution, the rate pop-up.
SOLVE_IN_LEVEL = "0.1 scene\n8 tap Close\nSOLVE@10.5\n19 tap CloseBtn\n"
# On from a won level to the next (the menu already open): the advert a win may bring closed,
# then NEXT (or BOSS, when the boss comes next).
ON_TO_NEXT = ("18 tap Close\n21 tap Close\n24 tap Close\n27 tap Close\n30 tap Close\n31 tap CloseBtn\n33 tap NextBtn\n"
              "33 tap BossBtn\n33 scene\n")
# The seven-day reward claimed an hour before the fixed clock; the player seen just now, or
# three hours ago (100 ns ticks since year 1, local-marked).
CALM = "DailyGiftLastTime string -8584028164854775808;OfflineEarningsLastTime string -8584028128854775808"
AWAY_3H = "DailyGiftLastTime string -8584028164854775808;OfflineEarningsLastTime string -8584028236854775808"
CLOCK = "2027-01-01T09:00:00Z"

# (name, levels done, seconds, script[, "KEY TYPE VALUE;..." stored first or None[, scene started on its own or None
#  [, at the fixed clock[, level played at once]]]])
PAGES = [
    ("start-up", 0, 1.0, ""),
    ("house-advert", 8, 3.5, ""),
    ("menu", 8, 14, CLOSE_ALL),
    ("settings", 8, 19, OPEN("tap SettingsBtn")),
    ("rate", 8, 19, OPEN("tap RateBtn")),
    ("gift", 8, 19, OPEN("tap GiftPageBtn")),
    ("special-rewards", 8, 19, OPEN("tap SpecialBtn")),
    ("free-coins", 8, 19, OPEN("tap FreeCoinsBtn")),
    ("exit-panel", 8, 14, CLOSE_ALL + "10.5 key escape\n"),
    ("levels", 23, 13, OPEN("tap LevelsBtn")),
    ("level-loading", 23, 14, CLOSE_ALL + "10.5 tap LevelsBtn\n12 tap Level21\n"),
    ("menu-daily-reward", 8, 8.5, "6.5 tap Close\n"),
    ("menu-offline-earnings", 8, 8.5, "6.5 tap Close\n", "OfflineEarningsLastTime string -8584975396854775808"),
    ("daily-reward", 0, 20, OPEN("tap Pin1") + "16.5 tap ClaimBtn\n"),
    ("level-in-game", 0, 14, CLOSE_ALL),
    ("pause", 0, 19, OPEN("tap PauseBtn")),
    ("pause-links", 3, 19, OPEN("tap PauseBtn"), "MenuActivated int 1"),
    ("how-to-play", 3, 19, OPEN("tap PauseBtn") + "16 tap HelpBtn\n"),
    ("fish-selection", 4, 19, OPEN("tap FishBtn")),
    ("level-gift", 0, 19, OPEN("tap GiftBtn")),
    ("level-exit-panel", 0, 14, CLOSE_ALL + "10.5 key escape\n"),
    ("level-complete", 0, 24, OPEN("tap Pin1") + "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n"),
    ("level-fail", 3, 24, OPEN("tap Pin2")),
    ("chests", 0, 26, OPEN("tap Pin1") + "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n20.5 tap ChestBtn\n", "_keysCollected int 3"),
    ("chests-opened", 0, 31, OPEN("tap Pin1") + "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n20.5 tap ChestBtn\n22 tap Chest1\n"
     "23 tap Chest2\n24 tap Chest3\n", "_keysCollected int 3"),
    ("level-complete-home", 0, 24, OPEN("tap Pin1") + "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n", "MenuActivated int 1"),
    ("gift-box", 3, 30, SOLVE_IN_LEVEL, CALM, None, True),
    ("coins-added", 3, 50, SOLVE_IN_LEVEL + "29 tap ContinueBtn\n46 tap Close\n", CALM, None, True),
    ("watch-to-unlock", 6, 34, PLAY_AND_SOLVE, CALM, None, True),
    ("share", 8, 30, PLAY_AND_SOLVE, CALM, None, True),
    ("offline-earnings", 3, 14, "0.1 scene\n8 tap Close\n", AWAY_3H, None, True),
    ("menu-advert", 8, 12, "", CALM + ";NewPlayer int 1", None, True),
    ("fish-unlock", 20, 240, PLAY_AND_SOLVE + "".join(ON_TO_NEXT + "SOLVE+%d@1.5\n" % k for k in range(1, 6)),
     CALM + ";MenuActivated int 1", None, True),
    ("ads-test-menu", 0, 3, "", None, "AdsTestMenu"),
    ("ads-check", 0, 3, "1.0 tap AdsCheckButtonClickBtn\n", None, "AdsTestMenu"),
    ("bonus-complete", 0, BONUS_SCENE + BONUS_END + 6.5, BONUS, None, None, False, 10),
    ("store-view", 0, BONUS_SCENE + BONUS_END + 10.5, BONUS + "%.2f tap StoreBtn\n" % (BONUS_END + 8), None, None, False, 10),
]


def page_script(script, level):
    """The script with each "SOLVE@T" ("SOLVE+K@T") replaced by the shipped solution of the level
    played (the K-th after it), T seconds later."""
    while "SOLVE" in script:
        at = script.index("SOLVE")
        end, sign = script.index("\n", at), script.index("@", at)
        n = max(level, 1) + (int(script[at + 6:sign]) if script[at + 5] == "+" else 0)
        shift = float(script[sign + 1:end])
        moves = ""
        with open(os.path.join(REPO, "assets", "levels", "level_%03d.solution" % n)) as f:
            for line in f:
                words = line.split(None, 1)
                if not words or line.startswith("#"):
                    continue
                moves += "%.3f %s" % (float(words[0]) + shift, words[1] if len(words) > 1 else "\n")
        script = script[:at] + moves + script[end + 1:]
    return script


def shoot(binary, tmp, i, page, size):
    name, done, seconds, script = page[:4]
    data = os.path.join(tmp, "d%d_%s" % (i, size))
    script_file, shot = os.path.join(tmp, "s%d.txt" % i), os.path.join(tmp, "p%d_%s.png" % (i, size))
    with open(script_file, "w") as f:
        f.write(page_script(script, done))
    settings = (["challangesDone int %d" % done] if done else []) + (page[4].split(";") if len(page) > 4 and page[4] else [])
    for one in settings:
        subprocess.run([binary, "settings", "set"] + one.split() + ["--data-dir", data], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    scene = ["--scene", page[5]] if len(page) > 5 and page[5] else []
    clock = ["--clock", CLOCK] if len(page) > 6 and page[6] else []
    if len(page) > 7 and page[7]:
        scene = ["--level", str(page[7])]
    subprocess.run([binary] + scene + ["--headless", "--quick-start", "--seconds", str(seconds), "--size", size, "--script",
                    script_file, "--data-dir", data, "--screenshot", shot] + clock,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # PINFISH_PAGE_SHOTS=DIR keeps each page's picture there (NAME_WxH.png) for a closer look.
    keep = os.environ.get("PINFISH_PAGE_SHOTS")
    if keep:
        os.makedirs(keep, exist_ok=True)
        with open(shot, "rb") as src, open(os.path.join(keep, "%s_%s.png" % (name, size)), "wb") as dst:
            dst.write(src.read())
    return read_png(shot)


def sheet(binary, size, out):
    W, H = (int(v) for v in size.split("x"))
    rows_n = (len(PAGES) + COLS - 1) // COLS
    sw, sh = COLS * (W + GAP) + GAP, rows_n * (H + GAP) + GAP
    canvas = [bytearray(b"\x20\x2a\x33" * sw) for _ in range(sh)]
    with tempfile.TemporaryDirectory() as tmp:
        for i, page in enumerate(PAGES):
            w, h, rows = shoot(binary, tmp, i, page, size)
            x0, y0 = GAP + (i % COLS) * (W + GAP), GAP + (i // COLS) * (H + GAP)
            for y in range(min(h, H)):
                canvas[y0 + y][x0 * 3:(x0 + min(w, W)) * 3] = rows[y][:min(w, W) * 3]
    write_png(out, sw, sh, [bytes(r) for r in canvas])
    print("contact sheet:", out)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "pinfish")
    if len(sys.argv) > 2:  # SIZE...: only the single pictures (with PINFISH_PAGE_SHOTS), no sheets
        with tempfile.TemporaryDirectory() as tmp:
            for size in sys.argv[2:]:
                for i, page in enumerate(PAGES):
                    shoot(binary, tmp, i, page, size)
        return
    sheet(binary, "270x480", os.path.join(REPO, "docs", "pages_portrait.png"))
    sheet(binary, "480x270", os.path.join(REPO, "docs", "pages_landscape.png"))


if __name__ == "__main__":
    main()
