# The level scene (assets/scenes/MainGame_New.json), written whole: camera, controller, hints,
# sound, fish, one layout per level, the stars, the pages and the canvases it includes.
import math
from lib import *
import art
import levels
import pages
from offer_pages import WELCOME_PREFAB
from reward_pages import add_reward_pages
from offer_pages import add_offer_pages

FISH = art.fish_names()  # the collection, in order
SHELL_CANVAS = "prefabs/Shell/ShellCanvas.json"

HINTS = [
    # (text, world point the hand points at, text offset in canvas units)
    ("Tap the pin to free the water!", (2.77, 0.8), (-120, 230)),
    ("Order matters: drop the stone first", (4.29, 3.75), (-140, 260)),
    ("Keep the lava away from the fish!", (-5.19, 3.3), (60, 260)),
    ("Poison gas! Keep it locked in", (-5.19, 3.3), (90, 250)),
    ("Defeat the boss before it reaches the fish", (2.96, 5.2), (-160, 240)),
    ("Linked pins! Cool the lava, wait for the steam", (2.89, 2.2), (0, 200)),
    # Level 9: bomb A's pin.
    ("Two bombs clear each other: drop this one first", (3.04, 3.35), (-160, 240)),
    # Level 30: the small tank's pin; the gate it makes safe carries the padlock's key.
    ("Padlocked! Cool the lava: its gate frees the lock", (2.89, 2.2), (0, 200)),
]


def rt(size, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size)}


def hint(i, text, point, off):
    hx, hy = point[0] * 64, point[1] * 64
    # The label sits on the sand under the bowl, where it never covers the puzzle, above the
    # row of the FISH and REWIND buttons (the banner strip below them is kept free by the layout).
    tx, ty = 0, -392
    hand = obj("Hand", (hx + 20, hy - 60), [rt((90, 110)),
                                            {"type": "LoopScaleTweenAnim", "_xx": 1.15, "_yy": 1.15, "_time": 0.5,
                                             "_delay": 0, "_easetype": 14, "_looptype": 2}],
               children=[
                   obj("Finger", (-8, 38), [rt((30, 70)), {"type": "Image", "shape": 3, "cornerRadius": 15, "color": "#fff3e0ff",
                                                          "outlineColor": "#5d4037ff", "outlineWidth": 4, "raycastTarget": False}]),
                   obj("Palm", (5, -12), [rt((74, 66)), {"type": "Image", "shape": 3, "cornerRadius": 26, "color": "#fff3e0ff",
                                                         "outlineColor": "#5d4037ff", "outlineWidth": 4, "raycastTarget": False}]),
               ])
    ring = obj("Ring", (hx, hy), [rt((96, 96)), {"type": "Image", "shape": 0, "color": "#00000000",
                                                  "outlineColor": "#fff59dff", "outlineWidth": 6, "raycastTarget": False},
                                  {"type": "LoopScaleTweenAnim", "_xx": 1.35, "_yy": 1.35, "_time": 0.6, "_delay": 0,
                                   "_easetype": 21, "_looptype": 1}])
    label = obj("Label", (tx, ty), [rt((560, 96)), {"type": "Image", "shape": 3, "cornerRadius": 30, "color": "#0d3b4ccc",
                                                     "outlineColor": "#ffffffaa", "outlineWidth": 3, "raycastTarget": False}],
                children=[obj("Text", (0, 0), [rt((540, 86)), {"type": "Text", "text": text, "fontSize": 28,
                                                                "color": "#ffffffff"}])])
    return obj("Help%d" % (i + 1), (0, 0), [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
               children=[ring, hand, label], active=False)


def stall_watch():
    """The "Try again?" nudge of the in-game page: a prompt with RETRY when the level stands still."""
    label = obj("Text", (-100, 0), [rt((280, 90)), {"type": "Text", "text": "Try again?", "fontSize": 38, "color": "#ffffffff"}])
    retry = obj("StallRetryBtn", (135, 0), [rt((200, 90)),
                                       {"type": "Image", "shape": 3, "cornerRadius": 26, "color": "#ffb74dff",
                                        "outlineColor": "#6d3a00ff", "outlineWidth": 4},
                                       {"type": "Button", "onClick": [{"target": "/Canvas", "component": "UiHandler", "op": "OnlyRetry"}]},
                                       {"type": "LoopScaleTweenAnim", "_xx": 1.1, "_yy": 1.1, "_time": 0.5, "_delay": 0,
                                        "_easetype": 21, "_looptype": 1}],
                children=[obj("Label", (0, 0), [rt((200, 90)), {"type": "Text", "text": "RETRY", "fontSize": 38}])])
    prompt = obj("StallPrompt", (95, -445), [rt((510, 120)), {"type": "Image", "shape": 3, "cornerRadius": 30, "color": "#0d3b4cdd",
                                                             "outlineColor": "#ffffffaa", "outlineWidth": 3}],
                 children=[label, retry], active=False)
    return obj("StallWatch", (0, 0), [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                      {"type": "StallNudge", "prompt": "~/StallPrompt", "stillSeconds": 4}],
               children=[prompt])


def sea_decor():
    """Behind every level: bubbles that wobble up and sideways, weed that sways, and a light
    ripple scrolling along under the surface (decorative motion only, no bodies)."""
    kids = []
    for i, (x, y, r, end, dur) in enumerate([(-4.6, -4.4, 0.22, -4.1, 2.6), (4.3, -3.2, 0.16, 4.8, 2.1),
                                             (-3.9, 2.4, 0.12, -3.5, 1.8), (4.7, 4.6, 0.18, 4.2, 2.4)]):
        shine = obj("Shine", (-r * 0.35, r * 0.35), [sprite(CIRCLE, (r * 0.6, r * 0.6), "#ffffff99", order=-5)])
        kids.append(obj("Bubble%d" % (i + 1), (x, y), [sprite(CIRCLE, (2 * r, 2 * r), "#ffffff30", "#ffffff80", 0.03, order=-5),
                                                      {"type": "PingPongMove", "endVal": end, "duration": dur},
                                                      {"type": "Rotator", "rotationSpeed": 0.6 + 0.2 * i, "Axis": [0, 0, 1],
                                                       "beginDelay": 0.4 * i}], children=[shine]))
    for i, (x, h) in enumerate([(-5.2, 1.6), (-4.8, 1.1), (5.0, 1.4)]):
        kids.append(obj("Weed%d" % (i + 1), (x, -6.0), [sprite(ELLIPSE, (0.35, h * 2), "#2e7d3299", order=-5),
                                                       {"type": "LoopScaleTweenAnim", "_xx": 0.75, "_yy": 1.06,
                                                        "_time": 1.3 + 0.25 * i, "_easetype": 14, "_looptype": 2}],
                        rot=4 - 4 * i))
    ripple = {"type": "LineRenderer", "positions": [[-7, 0, 0], [7, 0, 0]], "width": 0.06, "color": "#ffffff26",
              "useWorldSpace": False, "sortingOrder": -5, "dashLength": 0.6}
    kids.append(obj("Ripple", (0, 7.6), [ripple, {"type": "TileOffsetMove", "speed": 0.25}]))
    return obj("SeaDecor", None, None, children=kids)


def camera():
    return {"name": "Main Camera", "position": [0, 0, -10],
            "components": [{"type": "Camera", "orthographicSize": 10, "backgroundColor": "#125a6eff",
                            "backgroundBottom": "#a6ece6ff"}]}


def game_manager(n):
    # "component" names the type: the controller has a designer field called "type" (2: pins).
    return {"name": "GameManager", "components": [{
        "component": "GameManager", "levelsList": ["/Levels/Level%d" % i for i in range(1, n + 1)],
        "_uiHandler": "/Canvas", "_helpHandler": "/HelpHandler", "type": 2, "distanceToMove": 2, "_waterType": 0,
        "lavaEffect": "@Effects/LavaBurn", "lavaWaterContactEffect": "@Effects/Steam", "blastEffect": "@Effects/Blast",
        "waterSplashEffect": "@Effects/WaterSplash", "stoneBrokenEffect": "@Effects/StoneBroken",
        "ShowHomeBtnsFromLevel": 5}]}


def help_handler():
    return {"name": "HelpHandler", "components": [{"type": "HelpHandler",
                                                   "helps": ["/HelpCanvas/Help%d" % (i + 1) for i in range(len(HINTS))]}]}


def sound_manager():
    """Music (play, then the fail and complete jingles: pages 1 and 2) and four effect sources."""
    sources = ["Source%d" % i for i in range(1, 5)]
    return {"name": "SoundManager",
            "children": [{"name": "Music", "components": [{"type": "AudioSource", "loop": True}]}] +
                        [{"name": s, "components": [{"type": "AudioSource"}]} for s in sources],
            "components": [{"type": "SoundManager", "MUSICSOURCE": ["~/Music"], "SORUCE1": "~/Source1",
                            "SOURCE2": "~/Source2", "SOURCE3": "~/Source3", "SOURCE4": "~/Source4",
                            "bg_music_clip": ["music_game", "jingle_fail", "jingle_complete"],
                            "source2clips": ["win", "lava_water"],
                            "source3clips": ["button_click", "pin_pull", "fish_happy", "fish_very_sad"]}]}


def fishes():
    return {"name": "Fishes", "components": [{"type": "FishesHandler", "fishes": ["~/" + f for f in FISH]}],
            "children": [{"include": "prefabs/Art/Fish/%s.json" % f} for f in FISH], "position": [0, -4.95]}


def level_layouts(n):
    """Every level's layout, off until the controller switches on the one played; deferred, so
    the scene builds only that one."""
    return {"name": "Levels", "children": [{"name": "Level%d" % i, "include": "levels/level_%03d.json" % i,
                                            "active": False, "deferred": True} for i in range(1, n + 1)]}


def star_points(outer, inner):
    """A five-pointed star, point up."""
    pts = []
    for k in range(10):
        a, r = math.radians(90 + 36 * k), outer if k % 2 == 0 else inner
        pts.append([round(r * math.cos(a), 4), round(r * math.sin(a), 4)])
    return pts


def star_sprite(outer, inner, color, order, outline=None):
    c = {"type": "SpriteRenderer", "shape": POLY, "points": star_points(outer, inner), "color": color}
    if outline:
        c["outlineColor"], c["outlineWidth"] = outline
    c["sortingOrder"] = order
    return c


def stars():
    """The three stars over the bowl, lit one by one as the level is won: a shine, a burst of
    sparks and the star sound each."""
    sparkle = {"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 0.3, "rateOverTime": 0,
               "bursts": [{"time": 0, "count": 14}], "startLifetime": 0.5, "startSpeed": 3, "startSize": 0.16,
               "startColor": "#fff59dff", "endColor": "#ffd54f00", "spreadAngle": 180, "gravityModifier": 0.3,
               "look": "spark", "sortingOrder": 42}
    kids = []
    for i, pos in enumerate([(-1.3, 7.2), (0, 7.45), (1.3, 7.2)]):
        kids.append({"name": "Star%d" % (i + 1), "position": list(pos), "active": False,
                     "components": [star_sprite(0.55, 0.24, "#ffd54fff", 40, ("#8d5a00ff", 0.07))],
                     "children": [
                         {"name": "Shine", "position": [-0.12, 0.12],
                          "components": [star_sprite(0.22, 0.1, "#fff8e1cc", 41)]},
                         {"name": "Sparkle", "components": [dict(sparkle)]},
                         {"name": "Sound", "components": [{"type": "AudioSource", "clipName": "star"}]}]})
    return {"name": "Stars", "children": kids}


# What each grade of the HINT control costs (grade 1, 2, 3): 0 free, 1 a reward video where one is
# ready (free where none is). The one place this is decided.
HINT_GRADE_COSTS = [0, 1, 1]
PLAN_RINGS = 10  # rings for the longest plan a level may ship


def plan_ring(i):
    """One move of a plan: a pulsing ring (the tutorial's) with its number and the wait before it."""
    ring = obj("Ring", (0, 0), [rt((96, 96)), {"type": "Image", "shape": 0, "color": "#00000000",
                                               "outlineColor": "#fff59dff", "outlineWidth": 6, "raycastTarget": False},
                                {"type": "LoopScaleTweenAnim", "_xx": 1.35, "_yy": 1.35, "_time": 0.6, "_delay": 0,
                                 "_easetype": 21, "_looptype": 1}])
    badge = obj("Badge", (-44, 44), [rt((50, 50)), {"type": "Image", "shape": 0, "color": "#f57f17ff",
                                                    "outlineColor": "#ffffffff", "outlineWidth": 3, "raycastTarget": False}])
    number = obj("Number", (-44, 44), [rt((50, 50)), {"type": "Text", "text": str(i + 1), "fontSize": 30, "color": "#ffffffff"}])
    wait = obj("Wait", (0, -66), [rt((190, 40)), {"type": "Image", "shape": 3, "cornerRadius": 14, "color": "#0d3b4cdd",
                                                  "raycastTarget": False}],
               children=[obj("Text", (0, 0), [rt((184, 36)), {"type": "Text", "text": "", "fontSize": 24, "color": "#fff59dff"}])])
    return obj("Step%d" % (i + 1), (0, 0), [rt((96, 96))], children=[ring, badge, number, wait], active=False)


def plan_arrow(i):
    """The path of a drag or hose move, in the world over the level: a dark edge, a light core whose
    dashes run the way the hand goes, and a head at the end. PlanHints lays it along the plan."""
    line = {"type": "LineRenderer", "positions": [], "width": 0.3, "color": "#3e2723cc", "sortingOrder": 38}
    core = {"type": "LineRenderer", "positions": [], "width": 0.16, "color": "#fff59dff", "sortingOrder": 39,
            "dashLength": 0.3}
    head = sprite(POLY, None, "#fff59dff", "#3e2723ff", 0.06, 39,
                  points=[[0, 0], [-0.8, 0.46], [-0.6, 0], [-0.8, -0.46]])
    run = {"type": "TileOffsetMove", "speed": -1.5}  # dashes forward: the offset scrolls them back
    return obj("Arrow%d" % (i + 1), None, [line], active=False,
               children=[obj("Core", None, [core, run]), obj("Head", None, [head])])


def plan_hints():
    return obj("PlanHints", (0, 0), [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "PlanHints", "rings": ["~/Step%d" % (i + 1) for i in range(PLAN_RINGS)],
                                      "arrows": ["/PlanArrows/Arrow%d" % (i + 1) for i in range(PLAN_RINGS)],
                                      "button": "/Canvas/InGame/HintBtn", "gradeCosts": HINT_GRADE_COSTS}],
               children=[plan_ring(i) for i in range(PLAN_RINGS)])


def plan_arrows():
    return obj("PlanArrows", (0, 0), children=[plan_arrow(i) for i in range(PLAN_RINGS)])


def help_canvas():
    """The hints sit under the pages so pop-ups cover them."""
    return {"name": "HelpCanvas", "components": [{"type": "Canvas", "sortingOrder": -1}],
            "children": [hint(i, *h) for i, h in enumerate(HINTS)] + [plan_hints()]}


def level_scene(n):
    canvas = pages.canvas(FISH)
    in_game = next(c for c in canvas["children"] if c["name"] == "InGame")
    in_game["children"].append(stall_watch())
    objs = [camera(), sea_decor(), game_manager(n), help_handler(), sound_manager(), fishes(), level_layouts(n),
            stars(), plan_arrows(), pages.effects(), help_canvas(), canvas]
    add_reward_pages(objs)
    add_offer_pages(objs)
    objs.append({"include": SHELL_CANVAS})
    objs.append({"comment": "the welcome gift, at the end of a new player's first level (tools/levels/offer_pages.py)",
                 "include": WELCOME_PREFAB})
    for o in objs:
        pages.add_button_sounds(o)
    return {"comment": "The level scene: controller, pages, fish, sound and one layout per level.", "objects": objs}


def build():
    write("scenes/MainGame_New.json", level_scene(len(levels.all_levels())))
