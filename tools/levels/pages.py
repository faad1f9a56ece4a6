# The pages of the level scene, one function per page.
# Canvas units: 720 x 1280, origin at the centre of the parent, y up.
from lib import obj

CANVAS = "/Canvas"
UI = CANVAS  # the UiHandler lives on the canvas

# Palette of the pages
CREAM = "#fff8e1ff"
INK = "#3e2723ff"
GOLD = "#ffd54fff"
GOLD_DARK = "#8d5a00ff"
GREEN = ("#66bb6aff", "#1b5e20ff")
ORANGE = ("#ffb74dff", "#6d3a00ff")
PURPLE = ("#ab47bcff", "#4a148cff")
BLUE = ("#4fc3f7ff", "#01579bff")
GREY = ("#90a4aeff", "#37474fff")
PANEL = "#0d3b4cf0"
COVER = "#04202bf2"


def rt(size, anchor=(0.5, 0.5), pivot=None):
    c = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size)}
    if pivot: c["pivot"] = list(pivot)
    return c


def full():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def image(color, shape=3, corner=24, outline=None, ow=0, raycast=True, **extra):
    c = {"type": "Image", "shape": shape, "cornerRadius": corner, "color": color}
    if outline: c.update({"outlineColor": outline, "outlineWidth": ow})
    if not raycast: c["raycastTarget"] = False
    c.update(extra)
    return c


def text(s, size=40, color="#ffffffff", bold=True, outline=None, **extra):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "bold": bold}
    if outline is not None: c["outlineWidth"] = outline
    c.update(extra)
    return c


def label(name, pos, size, s, fsize=40, color="#ffffffff", active=None, **extra):
    return obj(name, pos, [rt(size), text(s, fsize, color, **extra)], active=active)


def click(op, arg=None, target=UI, component="UiHandler", arg_object=None):
    b = {"target": target, "component": component, "op": op}
    if arg is not None: b["arg"] = arg
    if arg_object is not None: b["argObject"] = arg_object
    return b


def button(name, pos, size, caption, style, clicks, fsize=44, active=None, children=None, interactable=True):
    btn = {"type": "Button", "onClick": clicks}
    if not interactable: btn["interactable"] = False
    kids = [obj("Label", (0, 0), [rt(size), text(caption, fsize, style[2] if len(style) > 2 else "#ffffffff")])]
    if children: kids += children
    return obj(name, pos, [rt(size), image(style[0], 3, min(size) * 0.3, style[1], 5), btn, {"type": "ButtonSound"}],
               children=kids, active=active)


def add_button_sounds(o):
    """Every button of a tree clicks: a ButtonSound beside each Button that has none."""
    comps = o.get("components", [])
    types = [c.get("type") for c in comps]
    if "Button" in types and "ButtonSound" not in types:
        comps.append({"type": "ButtonSound"})
    for c in o.get("children", []):
        add_button_sounds(c)


# ---- shared pieces -------------------------------------------------------------------------

STAR = [(0.0, 0.5), (-0.1176, 0.1618), (-0.4755, 0.1545), (-0.1902, -0.0618), (-0.2939, -0.4045),
        (0.0, -0.2), (0.2939, -0.4045), (0.1902, -0.0618), (0.4755, 0.1545), (0.1176, 0.1618)]


def star_image(color, outline, ow, size, enabled=True, raycast=False):
    c = image(color, 4, 0, outline, ow, raycast=raycast, points=[list(p) for p in STAR])
    if not enabled: c["enabled"] = False
    return c


def coin_icon(name, pos, d=54, active=None, sound=False):
    kids = [obj("Shine", (-d * 0.12, d * 0.12), [rt((d * 0.36, d * 0.36)), image("#fff8e1cc", 0, raycast=False)])]
    if sound:
        kids.append(obj("Sound", None, [{"type": "AudioSource", "clipName": "coin"}]))
    return obj(name, pos, [rt((d, d)), image(GOLD, 0, outline=GOLD_DARK, ow=4, raycast=False)], children=kids,
               active=active)


def coin_counter(name, pos):
    # The wallet label: a pill with a coin and the balance (kept current by CoinsStatus).
    return obj(name, pos, [rt((230, 70)), image("#0a2f3bff", 3, 35, "#6f97a3ff", 3, raycast=False),
                           {"type": "CoinsStatus", "txt": "~/Amount"}],
               children=[coin_icon("Coin", (-80, 0), 50),
                         obj("Amount", (22, 0), [rt((160, 60)), text("+0", 36, GOLD)])])


def key_icon(name, pos, size=46, active=None, color=GOLD):
    return obj(name, pos, [rt((size, size)), image(color, 0, outline=GOLD_DARK, ow=4, raycast=False)],
               children=[obj("Bit", (0, -size * 0.55), [rt((size * 0.28, size * 0.6)), image(color, 2, 0, GOLD_DARK, 3, raycast=False)]),
                         obj("Hole", (0, 0), [rt((size * 0.38, size * 0.38)), image("#5d4037ff", 0, raycast=False)])],
               active=active)


def ui_fish(name, body, tail, w=120, active=None, extra=None):
    # A fish drawn with interface shapes: tail, body, eye, and the faces the moods show.
    h = w * 0.62
    kids = [
        obj("Tail", (-w * 0.5, 0), [rt((w * 0.45, h * 0.9)), image(tail, 4, 0, "#00000055", 3, raycast=False,
                                                                      points=[[0.5, 0], [-0.5, 0.5], [-0.3, 0], [-0.5, -0.5]])]),
        obj("Body", (0, 0), [rt((w, h)), image(body, 1, 0, "#00000066", 4, raycast=False)]),
        obj("Eye", (w * 0.22, h * 0.12), [rt((w * 0.2, w * 0.2)), image("#ffffffff", 0, outline="#263238ff", ow=3, raycast=False)],
            children=[obj("Pupil", (w * 0.03, 0), [rt((w * 0.09, w * 0.09)), image("#263238ff", 0, raycast=False)])]),
        obj("Smile", (w * 0.3, -h * 0.15), [rt((w * 0.16, w * 0.08)), image("#263238ff", 1, raycast=False)], active=False),
        obj("Frown", (w * 0.3, -h * 0.2), [rt((w * 0.14, w * 0.05)), image("#263238ff", 2, raycast=False)], active=False),
    ]
    comps = [rt((w * 1.5, h * 1.2)),
             {"type": "Animator", "states": [
                 {"parameter": "Happy", "value": True, "show": ["Smile"], "hide": ["Frown"], "wiggleDegrees": 6, "wiggleRate": 1.5},
                 {"parameter": "Sad", "value": True, "show": ["Frown"], "hide": ["Smile"]}]}]
    if extra: comps += extra
    return obj(name, (0, 0), comps, children=kids, active=active)


def fish_parts(prefab, k):
    """The prefab fish's shapes as interface images, k pixels a unit: (order, object) pairs of
    the body, fins, markings and the open eye, so a picture is the fish the levels show."""
    def r(v):
        return round(v, 2)

    def convert(o, ox, oy, out):
        x, y = o.get("position", [0, 0])
        x, y = ox + x, oy + y
        for c in o.get("components", []):
            if c.get("type") != "SpriteRenderer":
                continue
            extra = {}
            if c.get("points"):
                xs = [px for px, _ in c["points"]]
                ys = [py for _, py in c["points"]]
                w, h = max(xs) - min(xs), max(ys) - min(ys)
                cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
                extra["points"] = [[r((px - cx) / w), r((py - cy) / h)] for px, py in c["points"]]
                pos, size = (x + cx, y + cy), (w, h)
            else:
                pos, size = (x, y), tuple(c["size"])
            im = image(c["color"], c["shape"], r(c.get("cornerRadius", 0) * k), c.get("outlineColor"),
                       r(c.get("outlineWidth", 0) * k), raycast=False, **extra)
            out.append((c.get("sortingOrder", 0), obj(o["name"], (r(pos[0] * k), r(pos[1] * k)),
                                                      [rt((r(size[0] * k), r(size[1] * k))), im])))
        for ch in o.get("children", []):
            if ch["name"] in ("Face", "Second"):
                continue  # the moods are the page's own; the collider is no picture
            convert(ch, x, y, out)

    out = []
    for ch in prefab["children"]:
        if ch["name"] not in ("Face", "Second"):
            convert(ch, 0, 0, out)
    out.sort(key=lambda p: p[0])
    return out


def fish_prefab(name):
    import art
    return {f["name"]: f for f in art.fish_prefabs()}[name]


def fish_fit(fish_name, bw, bh, kmax):
    """Pixels a unit and the offset that fit the whole level fish into a bw x bh box, centred."""
    unit = fish_parts(fish_prefab(fish_name), 1)
    boxes = [(p["position"], p["components"][0]["sizeDelta"]) for _, p in unit]
    x0 = min(px - w / 2 for (px, _), (w, _) in boxes)
    x1 = max(px + w / 2 for (px, _), (w, _) in boxes)
    y0 = min(py - h / 2 for (_, py), (_, h) in boxes)
    y1 = max(py + h / 2 for (_, py), (_, h) in boxes)
    k = min(kmax, bw / (x1 - x0), bh / (y1 - y0))
    return k, -(x0 + x1) / 2 * k, -(y0 + y1) / 2 * k


def level_fish(name, fish_name, bw, bh, kmax=200, active=None):
    """The fish the levels show, as an interface picture in a bw x bh box, with the level fish's
    open smile for "Happy" (the pop-ups and the collection's preview set it)."""
    k, cx, cy = fish_fit(fish_name, bw, bh, kmax)
    prefab = fish_prefab(fish_name)
    parts = [o for _, o in fish_parts(prefab, k)]
    face = next(c for c in prefab["children"] if c["name"] == "Face")
    happy = next(c for c in face["children"] if c["name"] == "Happy")
    smile = [o for _, o in fish_parts({"children": happy["children"]}, k)]
    art = obj("Art", (round(cx, 2), round(cy, 2)), [rt((bw, bh))],
              children=parts + [obj("Happy", (0, 0), [rt((bw, bh))], children=smile, active=False)])
    anim = {"type": "Animator", "states": [
        {"parameter": "Happy", "value": True, "show": ["Art/Happy"], "wiggleDegrees": 6, "wiggleRate": 1.5},
        {"parameter": "Sad", "value": True, "hide": ["Art/Happy"]}]}
    return obj(name, (0, 0), [rt((bw, bh)), anim], children=[art], active=active)


def fish_colours(names):
    import art
    prefabs = {f["name"]: f for f in art.fish_prefabs()}
    out = []
    for f in names:
        d = prefabs[f]
        cols = {c["name"]: c["components"][0].get("color") for c in d["children"]
                if c.get("components") and c["components"][0].get("type") == "SpriteRenderer"}
        out.append((cols.get("Body", "#ff8a24ff"), cols.get("Tail", "#ffb04aff")))
    return out


def page(name, comps, children, cover=COVER):
    cs = [full()]
    if cover: cs.append(image(cover, 2, 0))
    return obj(name, None, cs + comps, children=children, active=False)


def uibase(top=(), bottom=(), left=(), right=(), fade=(), scale=(), buttons=(), bottom_delay=0.2, **extra):
    def s(elems, distance, delay=0.0, time=0.4):
        return {"elements": ["~/" + e for e in elems], "distance": distance, "time": time, "Delay": delay,
                "elementsDelay": 0.05, "needFade": True}
    c = {"type": "UIBase", "buttons": ["~/" + b for b in buttons]}
    if top: c["topElements"] = s(top, 500)
    if bottom: c["bottomElements"] = s(bottom, 700, bottom_delay)
    if left: c["leftElements"] = s(left, 600, 0.1)
    if right: c["rightElements"] = s(right, 600, 0.1)
    if fade: c["onlyFadeElements"] = s(fade, 0, 0.1)
    if scale: c["scaleElements"] = s(scale, 0, 0.3, 0.35)
    c.update(extra)
    return c


# ---- page 0: in game -----------------------------------------------------------------------

def ingame_page():
    # The key counter shares the top row with the clock, the level's number and pause: the
    # row below belongs to the level's art.
    keys = obj("Keys", (-160, -70), [rt((136, 56), (0.5, 1)), image("#0a2f3bff", 3, 26, raycast=False)],
               children=[key_icon("KeySlot%dBg" % (i + 1), (-42 + 42 * i, 0), 34, color="#2b5866ff") for i in range(3)] +
                        [key_icon("Key%d" % (i + 1), (-42 + 42 * i, 0), 34, active=False) for i in range(3)])
    sound_on = button("SoundOnBtn", (300, -180), (90, 90), "ON", BLUE, [click("SoundOff")], 30)
    sound_off = button("SoundOffBtn", (300, -180), (90, 90), "OFF", GREY, [click("SoundOn")], 30, active=False)
    for b in (sound_on, sound_off):
        b["components"][0]["anchorMin"] = b["components"][0]["anchorMax"] = [0.5, 1]
    pause = button("PauseBtn", (300, -70), (90, 90), "II", ("#f2c14eff", "#5a3b12ff", "#5a3b12ff"), [click("PauseGame")], 44)
    pause["components"][0]["anchorMin"] = pause["components"][0]["anchorMax"] = [0.5, 1]
    fish_btn = button("FishBtn", (-250, 150), (190, 96), "FISH", PURPLE, [click("ShowFishSelection")], 38)
    fish_btn["components"][0]["anchorMin"] = fish_btn["components"][0]["anchorMax"] = [0.5, 0]
    # Back to just before the last pull (free): the host replays the level up to there.
    rewind = button("RewindBtn", (250, 150), (190, 96), "REWIND", BLUE, [click("RewindLevel")], 34)
    rewind["components"][0]["anchorMin"] = rewind["components"][0]["anchorMax"] = [0.5, 0]
    # Graded help from the solver's plan (ui/PlanHints on /HelpCanvas/PlanHints owns it and its costs).
    # Bottom middle, under the tutorial labels' band and a row below REWIND: the keyboard reaches it last.
    hint = button("HintBtn", (0, 78), (170, 76), "HINT", GREEN,
                  [click("NextGrade", target="/HelpCanvas/PlanHints", component="PlanHints")], 32)
    hint["components"][0]["anchorMin"] = hint["components"][0]["anchorMax"] = [0.5, 0]
    boss = obj("BossIntro", (0, 260), [rt((520, 120)), image("#6a1b9aee", 3, 40, GOLD, 5, raycast=False),
                                       {"type": "ScaleTweenAnim", "AnimTime": 0.5}],
               children=[obj("Text", (0, 0), [rt((500, 110)), text("BOSS LEVEL!", 60, GOLD)])], active=False)
    return obj("InGame", None, [full(), uibase(top=["Clock", "LevelTxt", "PauseBtn", "Keys", "SoundOnBtn", "SoundOffBtn"],
                                               buttons=["PauseBtn", "SoundOnBtn", "SoundOffBtn", "FishBtn", "RewindBtn", "HintBtn"])],
               children=[
                   obj("LevelTxt", (60, -70), [rt((300, 80), (0.5, 1)), text("LEVEL", 52)]),
                   obj("Clock", (-300, -70), [rt((110, 56), (0.5, 1)), text("00:00", 32, bold=False), {"type": "Timer", "totalseconds": 30}]),
                   obj("ScoreTxt", (0, -130), [rt((300, 50), (0.5, 1)), text("", 32, GOLD)]),
                   pause, sound_on, sound_off, keys, fish_btn, rewind, hint, boss,
               ], active=False)


# ---- page 1: level fail --------------------------------------------------------------------

def score_rows(prefix, y0):
    rows = []
    for i, (cap, val) in enumerate((("SCORE", "-"), ("COINS", "-"), ("TIME", "-"))):
        y = y0 - 62 * i
        rows.append(obj(prefix + cap.title() + "Row", (0, y), [rt((460, 56)), image("#1c4a5aff", 3, 20, raycast=False)],
                        children=[obj("Caption", (-120, 0), [rt((200, 50)), text(cap, 32, "#b3e5fcff")]),
                                  obj("Value", (110, 0), [rt((220, 50)), text(val, 38, CREAM)])]))
    return rows


def fail_page():
    # No continue-by-video panel: REWIND (free) already puts the level back to just before the
    # losing pull, so a video that did the same would sell what the page gives away.
    skipped = obj("SkippedInfo", (0, -20), [rt((560, 140)), image(PANEL, 3, 40, GOLD, 5, raycast=False)],
                  children=[obj("Text", (0, 0), [rt((540, 120)), text("Level skipped!", 52, GOLD)])], active=False)
    return page("Fail", [uibase(top=["Title", "Sad"], bottom=["RewindBtn", "RetryBtn", "SkipBtn", "CoinsVideoBtn", "HomeBtn"],
                                fade=["Rows"], buttons=["RewindBtn", "RetryBtn", "SkipBtn", "CoinsVideoBtn", "HomeBtn"])], [
        obj("Title", (0, 400), [rt((640, 120)), text("LEVEL FAILED", 72, "#ff8a80ff")]),
        obj("Sad", (0, 290), [rt((200, 110))], children=[ui_fish("Fish", "#90a4aeff", "#b0bec5ff", 110)]),
        obj("Rows", (0, 150), [rt((480, 200))], children=score_rows("Fail", 62)),
        # In the free band between the rows and RETRY: back to just before the losing pull.
        button("RewindBtn", (0, -35), (300, 80), "REWIND", BLUE, [click("RewindLevel")], 36),
        button("RetryBtn", (0, -170), (340, 110), "RETRY", ORANGE, [click("OnlyRetry")], 50),
        button("SkipBtn", (-140, -300), (250, 96), "SKIP", PURPLE, [click("SkipLevel")], 40, children=[video_badge()]),
        button("CoinsVideoBtn", (140, -300), (250, 96), "+1000", BLUE, [click("WatchToAddCoinsLF", True)], 40,
               children=[video_badge(), coin_icon("Coin", (-95, 0), 40)]),
        button("HomeBtn", (0, -440), (220, 84), "HOME", GREY, [click("HomeBtnClick")], 38),
        coin_counter("CoinCounter", (210, 560)),
        coin_icon("CoinRef", (140, -300), 48, active=False),
        skipped,
    ])


def video_badge():
    return obj("Video", (0, 0), [rt((46, 34)), image("#e53935ff", 3, 8, "#ffffffff", 3, raycast=False)],
               children=[obj("Play", (2, 0), [rt((16, 18)), image("#ffffffff", 4, 0, raycast=False,
                                                                  points=[[-0.5, 0.5], [0.5, 0], [-0.5, -0.5]])])]) | {"position": [100, 20]}


# ---- page 2: level complete ----------------------------------------------------------------

def star_slot(i, x, y, size):
    return obj("StarSlot%d" % (i + 1), (x, y), [rt((size, size)), star_image("#00000055", "#fff59dcc", 5, size)],
               children=[obj("Star", (0, 0), [rt((size, size)), star_image(GOLD, GOLD_DARK, 5, size, enabled=False),
                                              {"type": "Animator", "enabled": False, "states": []}],
                             children=[obj("Sound", None, [{"type": "AudioSource", "clipName": "star"}])])])


def boss_meter():
    def dots(n, name, active):
        w = 420 / n
        return obj(name, (0, 0), [rt((440, 60))], active=active, children=[
            obj("Dot%d" % (k + 1), (-210 + w * (k + 0.5), 0), [rt((44, 44)), image("#3b6b7aff", 0, outline="#9fc5d0ff", ow=3, raycast=False)],
                children=[obj("Green", (0, 0), [rt((44, 44)), image("#66bb6aff", 0, outline="#1b5e20ff", ow=3, raycast=False, enabled=False)]),
                          obj("Tick", (0, 0), [rt((22, 22)), image("#ffffffff", 0, raycast=False, enabled=False)])])
            for k in range(n)])
    return obj("BossMeter", (0, -40), [rt((500, 110)), image("#06303dff", 3, 30, raycast=False)], children=[
        obj("Caption", (0, 36), [rt((300, 40)), text("BOSS", 28, "#e1bee7ff")]),
        obj("Bar", (0, -8), [rt((440, 14)), image("#ab47bcff", 3, 7, raycast=False, filled=True, fillAmount=0)]),
        dots(4, "Set4", True), dots(7, "Set7", False),
        obj("Reached", (210, 30), [rt((90, 90)), star_image(GOLD, GOLD_DARK, 4, 90)], active=False),
    ])


def fish_meter():
    return obj("FishMeter", (0, -150), [rt((500, 80)), image("#06303dff", 3, 30, raycast=False)], children=[
        obj("Caption", (-170, 0), [rt((140, 40)), text("NEW FISH", 24, "#b3e5fcff")]),
        # The bar ends before the percentage starts, "100%" included.
        obj("Track", (25, 0), [rt((250, 30)), image("#2f5f6eff", 3, 15, raycast=False)]),
        obj("Bar", (25, 0), [rt((250, 30)), image("#4fc3f7ff", 3, 15, raycast=False, filled=True, fillAmount=0)]),
        obj("Percent", (200, 0), [rt((90, 40)), text("0%", 28)]),
    ])


def chest_button():
    # The chest at the left end, the caption and the keys beside it: nothing over the words.
    chest = obj("Chest", (-125, 0), [rt((76, 60)), image("#8d6e63ff", 3, 10, "#3e2723ff", 4, raycast=False)],
                children=[obj("Lid", (0, 18), [rt((80, 26)), image("#a1887fff", 3, 10, "#3e2723ff", 4, raycast=False)]),
                          obj("Lock", (0, 0), [rt((18, 22)), image(GOLD, 3, 4, GOLD_DARK, 2, raycast=False)])])
    b = button("ChestBtn", (0, -470), (340, 96), "OPEN CHEST", ("#ffb300ff", "#6d4c00ff", INK), [], 32,
               active=False, children=[chest] + [key_icon("Key%d" % (i + 1), (0 + 36 * i, -26), 22) for i in range(3)])
    label = b["children"][0]
    label["position"] = [40, 14]
    label["components"][0]["sizeDelta"] = [230, 50]
    return b


def complete_page():
    # The big star stays below the level's number.
    stars = [star_slot(0, -150, 270, 130), star_slot(1, 0, 295, 150), star_slot(2, 150, 270, 130)]
    coming = obj("ComingSoon", (0, 0), [rt((620, 360)), image(PANEL, 3, 40, GOLD, 5)], active=False, children=[
        obj("Text", (0, 70), [rt((580, 140)), text("More levels coming soon!", 42, GOLD)]),
        button("HomeBtn", (0, -90), (260, 96), "HOME", GREY, [click("HomeBtnClick")], 40),
    ])
    return page("Complete", [uibase(top=["Title", "LevelNum"], scale=["StarSlot1", "StarSlot2", "StarSlot3"],
                                    fade=["Rows", "BossMeter", "FishMeter"],
                                    bottom=["NextBtn", "BossBtn", "CoinsVideoBtn", "ChestBtn", "MenuBtn", "WatchReplayBtn"],
                                    buttons=["NextBtn", "BossBtn", "CoinsVideoBtn", "ChestBtn", "MenuBtn", "WatchReplayBtn"])], [
        obj("Title", (0, 490), [rt((640, 100)), text("LEVEL COMPLETE", 60, "#fff59dff")]),
        obj("LevelNum", (0, 415), [rt((600, 50)), text("", 40)]),
        *stars,
        obj("Rows", (0, 120), [rt((480, 200))], children=score_rows("Complete", 62)),
        boss_meter(), fish_meter(),
        button("NextBtn", (0, -270), (340, 110), "NEXT", GREEN, [click("NextLevel")], 52, active=False),
        button("BossBtn", (0, -270), (340, 110), "BOSS", PURPLE, [click("NextLevel")], 52, active=False),
        button("CoinsVideoBtn", (0, -380), (300, 84), "+1000", BLUE, [click("WatchToAddCoinsLF", False)], 38,
               children=[video_badge(), coin_icon("Coin", (-110, 0), 40)]),
        chest_button(),
        button("MenuBtn", (-250, -560), (170, 80), "HOME", GREY, [click("HomeBtnClick")], 34, active=False),
        # The player's own solve again, at normal speed with the taps shown; then this page as it was.
        button("WatchReplayBtn", (215, -560), (250, 80), "WATCH REPLAY", BLUE, [click("WatchReplay")], 26),
        coin_counter("CoinCounter", (210, 560)),
        coin_icon("CoinRef", (0, 120), 48, active=False, sound=True),
        obj("CoinsFrom", (0, 60), [rt((10, 10))]),
        coming,
    ])


# ---- page 3: fish selection ----------------------------------------------------------------

PRICES = [0, 2000, 3000, 5000, 6000, 8000, 10000, 12000, 13000]
VIDEO_FISH = (6, 8)


def tile(i, fish_name):
    x, y = -220 + 220 * (i % 3), 40 - 170 * (i // 3)
    # The whole fish fits the tile's picture area (150 x 90 above the price), centred in it.
    k, cx, cy = fish_fit(fish_name, 150, 90, 56)
    cy += 18
    parts = fish_parts(fish_prefab(fish_name), k)
    body_order, body = next((o, b) for o, b in parts if b["name"] == "Body")
    bx, by = body["position"]
    back = [p for o, p in parts if o < body_order]
    front = [dict(p, position=[round(p["position"][0] - bx, 2), round(p["position"][1] - by, 2)])
             for o, p in parts if o >= body_order and p is not body]
    kids = [obj("FishBack", (round(cx, 2), round(cy, 2)), [rt((150, 90))], children=back),
            obj("Fish", (round(cx + bx, 2), round(cy + by, 2)), body["components"], children=front),
            obj("PriceTag", (0, -46), [rt((170, 40)), image("#0a2f3bff", 3, 18, raycast=False)],
                children=[obj("FishPrice", (0, 0), [rt((160, 40)), text(str(PRICES[i]), 28, GOLD)])])]
    if i in VIDEO_FISH:
        kids.append(obj("VideoBtn", (60, 54), [rt((64, 40)), image("#e53935ff", 3, 10, "#ffffffff", 3, raycast=False)],
                        children=[obj("WatchCount", (0, 0), [rt((60, 36)), text("0/2", 24)])]))
    return obj("Tile%d" % (i + 1), (x, y), [rt((200, 150)), image("#1c4a5aff", 3, 24, "#8fb8c4ff", 3),
                                            {"type": "Button", "onClick": [click("SelectFish", target="/Canvas/FishSelect",
                                                                                 component="UpgradeHandler",
                                                                                 arg_object="/Canvas/FishSelect/Grid/Tile%d" % (i + 1))]},
                                            {"type": "ButtonSound"}], children=kids)


def fish_select_page(fish_names):
    tiles = [tile(i, f) for i, f in enumerate(fish_names)]
    strip = obj("Strip", (0, 0), [rt((700, 220))],
                children=[obj("Preview", (0, 0), [rt((700, 220))],
                              children=[level_fish("Fish%d" % (i + 1), f, 300, 180, active=(i == 0)) | {"position": [700 * i, 0]}
                                        for i, f in enumerate(fish_names)])])
    handler = {"type": "UpgradeHandler", "upgrades": ["~/Grid/Tile%d" % (i + 1) for i in range(9)],
               "prices": PRICES, "WatchCountToUnlock": [0, 0, 0, 0, 0, 0, 2, 0, 5],
               "lockFish": "~/LockPicture", "fishPreview": "~/Window/Strip/Preview",
               "selectBtn": "~/SelectBtn", "buyBtn": "~/BuyBtn", "fishBuyPriceTxt": "~/BuyBtn/Price",
               "prevBtn": "~/PrevBtn", "nxtBtn": "~/NextBtn", "upgradeCamera": "~/Window/Strip",
               "unlockEffect": "/Effects/FishUnlock", "blackScreen": "~/Black",
               "videoRewardCoinsTxt": "~/CoinsVideoBtn/Label", "reward": 1000,
               "coinRef": "~/CoinRef", "destinatioPoint": "~/CoinCounter"}
    buy = button("BuyBtn", (60, -470), (300, 100), "", GREEN, [click("BuyChar", 1, "/Canvas/FishSelect", "UpgradeHandler")], 40,
                 children=[obj("Price", (20, 0), [rt((200, 80)), text("0", 44)]), coin_icon("Coin", (-100, 0), 46)])
    return page("FishSelect", [handler], [
        obj("Title", (0, 560), [rt((640, 100)), text("YOUR FISH", 68)]),
        obj("Window", (0, 350), [rt((640, 240)), image("#135a6bff", 3, 40, "#6f97a3ff", 3, raycast=False)], children=[strip]),
        button("PrevBtn", (-290, 350), (80, 120), "<", GREY, [click("Prev", None, "/Canvas/FishSelect", "UpgradeHandler")], 60),
        button("NextBtn", (290, 350), (80, 120), ">", GREY, [click("Next", None, "/Canvas/FishSelect", "UpgradeHandler")], 60),
        obj("Grid", (0, -40), [rt((680, 520))], children=tiles),
        button("SelectBtn", (60, -470), (300, 100), "SELECT", GREEN, [click("BuyChar", 0, "/Canvas/FishSelect", "UpgradeHandler")], 46),
        buy,
        button("CloseBtn", (-230, -470), (150, 100), "X", GREY, [click("CloseMe", None, "/Canvas/FishSelect", "UpgradeHandler")], 52),
        button("RandomBtn", (288, -470), (128, 100), "RANDOM", BLUE,
               [click("UnlockRandom", None, "/Canvas/FishSelect", "UpgradeHandler")], 26),
        button("CoinsVideoBtn", (0, -580), (300, 80), "1000", BLUE,
               [click("WatchToAddCoins", None, "/Canvas/FishSelect", "UpgradeHandler", "/Canvas/FishSelect/CoinsVideoBtn")], 36,
               children=[video_badge(), coin_icon("Coin", (-110, 0), 40)]),
        # The balance sits in the gap under the preview, clear of the fish shown in it.
        coin_counter("CoinCounter", (210, 180)) | {"position": [210, 180]},
        coin_icon("CoinRef", (0, -580), 48, active=False),
        obj("LockPicture", (0, 0), [rt((10, 10)), image("#263238ff", 1, 0, "#000000aa", 3, enabled=False)]),
        obj("Black", (0, 0), [full(), image("#00000000", 2, 0, raycast=False)]),
    ], cover="#04202bff")  # opaque: the hints and the level stay out of the collection


# ---- page 4: pause, 5: bonus/store return, 6: fish unlock pop-up ---------------------------

HELP_LINES = "Tap a pin to pull it out.\nLead the water to the fish.\nKeep lava, gas, bombs and\nenemies away from it!"


def help_panel():
    """How to play, over the pause page; GOT IT closes it (the handler's HideHelp)."""
    card = obj("Card", (0, 60), [rt((600, 560)), image(PANEL, 3, 50, GOLD, 6)], children=[
        obj("Title", (0, 200), [rt((560, 90)), text("HOW TO PLAY", 56, GOLD)]),
        obj("Fish", (0, 90), [rt((200, 120))], children=[ui_fish("Fish", "#ff8a24ff", "#ffb04aff", 130)]),
        obj("Text", (0, -60), [rt((560, 180)), text(HELP_LINES, 32, CREAM, bold=False)]),
        # GOT IT goes back to the pause page; PLAY straight back into the level.
        button("GotItBtn", (-145, -205), (260, 90), "GOT IT", BLUE, [click("HideHelp")], 40),
        button("HelpPlayBtn", (145, -205), (260, 90), "PLAY", GREEN, [click("HideHelp"), click("ShowMenu")], 40),
    ])
    return obj("HelpPanel", None, [full(), image(COVER, 2, 0)], children=[card], active=False)


def pause_links():
    """The game's links (share, its store page), shown once the player has reached the menu."""
    return obj("Links", (0, 450), [rt((560, 90))], children=[
        button("ShareBtn", (-140, 0), (250, 84), "SHARE", PURPLE, [click("FLikeClick")], 34),
        button("StorePageBtn", (140, 0), (250, 84), "RATE US", BLUE, [click("OpenLink", "com.pinfish.game")], 34),
    ], active=False)


def pause_page():
    # The links and the help button take no part in the slide: the page settles no later for them.
    return page("Pause", [uibase(top=["Title"], bottom=["ResumeBtn", "RetryBtn", "HomeBtn"],
                                 buttons=["ResumeBtn", "RetryBtn", "HomeBtn", "HelpBtn", "Links/ShareBtn",
                                          "Links/StorePageBtn"], bottom_delay=0)], [
        pause_links(),
        obj("Title", (0, 250), [rt((600, 120)), text("PAUSED", 72)]),
        # In the free corner beside HOME: how to play.
        button("HelpBtn", (250, -290), (90, 90), "?", BLUE, [click("SetActive", True, CANVAS + "/Pause/HelpPanel", "GameObject")], 52),
        button("ResumeBtn", (0, 0), (320, 110), "RESUME", GREEN, [click("ResumeGame")], 48),
        button("RetryBtn", (0, -150), (320, 110), "RETRY", ORANGE, [click("OnlyRetry")], 48),
        button("HomeBtn", (0, -290), (260, 90), "HOME", GREY, [click("HomeBtnClick")], 40),
        help_panel(),
    ])


def bonus_page():
    """A won bonus level: what the seconds left paid, NEXT, and the fish progress (the store view)."""
    rows = []
    for i, (name, cap) in enumerate((("BonusTimeRow", "TIME LEFT"), ("BonusCoinsRow", "COINS"))):
        rows.append(obj(name, (0, 31 - 62 * i), [rt((460, 56)), image("#1c4a5aff", 3, 20, raycast=False)],
                        children=[obj("Caption", (-110, 0), [rt((220, 50)), text(cap, 32, "#b3e5fcff")]),
                                  obj("Value", (110, 0), [rt((220, 50)), text("-", 38, CREAM)])]))
    return page("Page5", [uibase(top=["Title", "Sub"], fade=["Rows"], bottom=["NextBtn", "StoreBtn"],
                                 buttons=["NextBtn", "StoreBtn"])], [
        obj("Title", (0, 400), [rt((640, 110)), text("BONUS ROUND!", 66, GOLD)]),
        obj("Sub", (0, 320), [rt((640, 50)), text("Beaten against the clock", 34, "#b3e5fcff", bold=False)]),
        obj("Rows", (0, 160), [rt((480, 140))], children=rows),
        button("NextBtn", (0, -100), (340, 110), "NEXT", GREEN, [click("NextLevel")], 52),
        button("StoreBtn", (0, -240), (340, 90), "FISH PROGRESS", PURPLE, [click("OpenStore", 5)], 32),
        coin_counter("CoinCounter", (210, 560)),
    ])


def fish_unlock_page(fish_names):
    fishes = [level_fish("Fish%d" % (i + 1), f, 300, 190, active=False) for i, f in enumerate(fish_names)]
    return page("Page6", [{"type": "FishesHandler", "fishes": ["~/Panel/Show/Fish%d" % (i + 1) for i in range(9)],
                           "isInagame": False, "fishUnlockPage": True}], [
        obj("Panel", (0, 0), [rt((600, 640)), image(PANEL, 3, 50, GOLD, 6), {"type": "ScaleTweenAnim", "AnimTime": 0.5}], children=[
            obj("Title", (0, 240), [rt((560, 100)), text("NEW FISH!", 70, GOLD)]),
            obj("Show", (0, 60), [rt((300, 200))], children=fishes),
            # One line as the new-fish pop-up, two as the store view (the newest fish, the next one).
            obj("Info", (0, -78), [rt((560, 76)), text("A new fish is in the shop", 28)]),
            button("SeeBtn", (0, -180), (320, 100), "SEE FISH", GREEN, [click("ShowFishSelectionFromFishUnlock")], 42),
            button("LaterBtn", (0, -280), (220, 70), "Later", GREY, [click("ShowFishUnlock", False)], 32),
            button("BackBtn", (0, -280), (220, 70), "BACK", GREY, [click("CloseStore")], 32, active=False),
        ]),
    ], cover="#04202b99")


# ---- the canvas ----------------------------------------------------------------------------

def fade_cover():
    return obj("FadeCover", None, [full(), image("#04202bff", 2, 0, raycast=False),
                                   {"type": "Animator", "enabled": False, "states": [
                                       {"parameter": "", "alpha": 0, "fadeTime": 0.6},
                                       {"parameter": "in", "alpha": 0, "fadeTime": 0.6},
                                       {"parameter": "out", "alpha": 0.85, "fadeTime": 0.6}]}])


def loading_cover():
    return obj("LoadingDelay", None, [full(), image("#04202bee", 2, 0), {"type": "LoadingAnim", "LoadingText": "~/Text"}], active=False,
               children=[obj("Text", (0, 0), [rt((500, 100)), text("Loading...", 48)])])


def canvas(fish_names):
    keys = ["~/InGame/Keys/Key%d" % (i + 1) for i in range(3)]
    handler = {"type": "UiHandler",
               "pages": ["~/InGame", "~/Fail", "~/Complete", "~/FishSelect", "~/Pause", "~/Page5", "~/Page6"],
               "_soundManager": "/SoundManager", "LoadingDelayObj": "~/LoadingDelay",
               "levelTxt": "~/InGame/LevelTxt", "lcLevelNumTxt": "~/Complete/LevelNum",
               "fishUnlockInfo": "~/Page6/Panel/Info", "fishUnlockTitle": "~/Page6/Panel/Title",
               "fishUnlockLaterBtn": "~/Page6/Panel/LaterBtn", "storeBackBtn": "~/Page6/Panel/BackBtn",
               "bonusTimeTxt": "~/Page5/Rows/BonusTimeRow/Value", "bonusCoinsTxt": "~/Page5/Rows/BonusCoinsRow/Value",
               "bonusCoins": 100, "bonusCoinsPerSecond": 10,
               "textfields": ["~/InGame/ScoreTxt",
                              "~/Complete/Rows/CompleteScoreRow/Value", "~/Complete/Rows/CompleteCoinsRow/Value",
                              "~/Complete/Rows/CompleteTimeRow/Value",
                              "~/Fail/Rows/FailScoreRow/Value", "~/Fail/Rows/FailCoinsRow/Value", "~/Fail/Rows/FailTimeRow/Value"],
               "starAnimators": ["~/Complete/StarSlot%d/Star" % (i + 1) for i in range(3)],
               "NextLvlBtn": "~/Complete/NextBtn", "bossLvlBtn": "~/Complete/BossBtn", "chestBtn": "~/Complete/ChestBtn",
               "LCMenuObj": "~/Complete/MenuBtn", "comingSoonPopup": "~/Complete/ComingSoon",
               "lvlSkippedInfo": "~/Fail/SkippedInfo", "skipLevel": "~/Fail/SkipBtn",
               "coinRef": "~/Complete/CoinRef", "creationPoint": "~/Complete/CoinsFrom", "destinatioPoint": "~/Complete/CoinCounter",
               "coinRefLf": "~/Fail/CoinRef", "destinatioPointLf": "~/Fail/CoinCounter",
               "stars": ["/Stars/Star1", "/Stars/Star2", "/Stars/Star3"],
               "fadeAnimator": "~/FadeCover", "bossIntro": "~/InGame/BossIntro", "FishBtn": "~/InGame/FishBtn",
               "sounOn": "~/InGame/SoundOnBtn", "soundOff": "~/InGame/SoundOffBtn",
               "bossSet1": "~/Complete/BossMeter/Set4", "bossSet2": "~/Complete/BossMeter/Set7",
               "bossProgressDots": ["~/Complete/BossMeter/Set4/Dot%d" % (k + 1) for k in range(4)],
               "bossProgressDots2": ["~/Complete/BossMeter/Set7/Dot%d" % (k + 1) for k in range(7)],
               "bossProgressBar": "~/Complete/BossMeter/Bar", "bossEffectImg": "~/Complete/BossMeter/Reached",
               "fishProgressBar": "~/Complete/FishMeter/Bar", "fishProgressTxt": "~/Complete/FishMeter/Percent",
               "levelsTarget": 5, "keys": keys, "keyRef": "~/KeyRef", "keyOrgPoint": "~/InGame/Keys",
               "bonusTriggerLevels": [10, 15], "helpPanel": "~/Pause/HelpPanel", "SettingsMenuObj": "~/Pause/Links"}
    return obj("Canvas", None, [{"type": "Canvas"}, handler], children=[
        fade_cover(), ingame_page(), fail_page(), complete_page(), fish_select_page(fish_names), pause_page(),
        bonus_page(), fish_unlock_page(fish_names), key_icon("KeyRef", (0, 0), 70, active=False) | {"components": [
            rt((70, 70)), image(GOLD, 0, outline=GOLD_DARK, ow=4, raycast=False)]},
        loading_cover(),
    ])


def effects():
    return obj("Effects", None, children=[
        obj("FishUnlock", (0, 5.5), [{"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 0.4,
                                      "rateOverTime": 0, "bursts": [{"time": 0, "count": 30}], "startLifetime": 0.9,
                                      "startSpeed": 4, "startSize": 0.22, "startColor": "#fff59dff", "endColor": "#ffd54f00",
                                      "spreadAngle": 180, "gravityModifier": 0.2, "look": "spark", "sortingOrder": 60}])])
