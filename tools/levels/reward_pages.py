# Pages of the clock rewards and the chest page, drawn with interface shapes in the level art's
# style: warm sand cells and wood with dark outlines on deep teal, gold for coins and keys.
from lib import obj

CIRCLE, ELLIPSE, RECT, RRECT = 0, 1, 2, 3
GOLD, GOLD_EDGE = "#ffca28ff", "#8a5a00ff"
TEAL_PANEL, TEAL_EDGE = "#1f6f8bff", "#0d3b4cff"
SAND_CELL, SAND_EDGE = "#f4d58dff", "#8a5a19ff"
WOOD, WOOD_DARK, WOOD_EDGE = "#a0652cff", "#7a4a1eff", "#3e2410ff"
GREEN, GREEN_EDGE = "#66bb6aff", "#1b5e20ff"
PURPLE, PURPLE_EDGE = "#ab47bcff", "#4a148cff"
HOLDER = "/RewardsCanvas/"


def rt(size, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size)}


def full_rt():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def image(shape, color, outline=None, ow=0, corner=None, hit=False):
    c = {"type": "Image", "shape": shape, "color": color, "raycastTarget": hit}
    if outline:
        c["outlineColor"] = outline
        c["outlineWidth"] = ow
    if corner is not None:
        c["cornerRadius"] = corner
    return c


def box(name, pos, size, shape, color, outline=None, ow=0, corner=None, children=None, active=None, extra=None):
    return obj(name, pos, [rt(size), image(shape, color, outline, ow, corner)] + (extra or []),
               children=children, active=active)


def text(name, pos, size, value, font=40, color="#ffffffff", bold=True, outline=None):
    t = {"type": "Text", "text": value, "fontSize": font, "color": color, "bold": bold}
    if outline is not None:
        t["outlineWidth"] = outline
    return obj(name, pos, [rt(size), t])


def click(holder, component, op, arg_object=None):
    b = {"target": HOLDER + holder, "component": component, "op": op}
    if arg_object:
        b["argObject"] = arg_object
    return {"type": "Button", "onClick": [b]}


def button(name, pos, size, label, color, edge, binding, font=44, active=None, icon=None):
    kids = ([icon] if icon else []) + [text("Label", (0, 0), size, label, font)]
    return obj(name, pos, [rt(size), image(RRECT, color, edge, 5, 30, hit=True), binding], children=kids,
               active=active)


def coin(name, pos, d=56):
    return box(name, pos, (d, d), CIRCLE, GOLD, GOLD_EDGE, 4,
               children=[box("Shine", (-d * 0.15, d * 0.15), (d * 0.3, d * 0.3), CIRCLE, "#fff59dff")])


def sparkles(name, radius, n=8, d=26, active=False):
    """A ring of gold sparkles that pops when switched on: the celebration of a claim."""
    import math
    kids = []
    for i in range(n):
        a = 2 * math.pi * i / n
        kids.append(box("S%d" % i, (round(radius * math.cos(a), 1), round(radius * math.sin(a), 1)), (d, d), CIRCLE,
                        "#fff59dff", GOLD, 3,
                        extra=[{"type": "LoopScaleTweenAnim", "_xx": 1.6, "_yy": 1.6, "_time": 0.35 + 0.05 * (i % 3),
                                "_delay": 0, "_easetype": 27, "_looptype": 2}]))
    return obj(name, (0, 0), [rt((radius * 2, radius * 2))], children=kids, active=active)


def dim_page(name, children, ui=None):
    comps = [full_rt(), image(RECT, "#000000aa", hit=True)]
    if ui:
        comps.append(ui)
    return obj(name, (0, 0), comps, children=children, active=False)


# ---- Art: keys and chests ---------------------------------------------------------------

def key_picture(name, pos, scale=1.0):
    """A gold key: a ring with a hole, a shaft and two teeth. The ring carries the Image the page
    shrinks, so the whole key goes with it."""
    s = scale
    return obj(name, pos, [rt((60 * s, 60 * s)), image(CIRCLE, GOLD, GOLD_EDGE, 5)], children=[
        box("Hole", (0, 0), (24 * s, 24 * s), CIRCLE, TEAL_EDGE, GOLD_EDGE, 3),
        box("Shaft", (0, -62 * s), (18 * s, 72 * s), RRECT, GOLD, GOLD_EDGE, 4, 6),
        box("Tooth1", (16 * s, -78 * s), (22 * s, 12 * s), RECT, GOLD, GOLD_EDGE, 3),
        box("Tooth2", (14 * s, -96 * s), (18 * s, 12 * s), RECT, GOLD, GOLD_EDGE, 3),
    ])


def closed_chest(name, w=150, h=120):
    """Wooden chest with a domed lid, gold bands and a lock."""
    return obj(name, (0, 0), [rt((w, h))], children=[
        box("Body", (0, -h * 0.18), (w, h * 0.62), RRECT, WOOD, WOOD_EDGE, 5, 12),
        box("Lid", (0, h * 0.25), (w * 1.04, h * 0.42), RRECT, WOOD_DARK, WOOD_EDGE, 5, 22),
        box("BandL", (-w * 0.3, 0), (w * 0.1, h * 0.98), RECT, GOLD, GOLD_EDGE, 3),
        box("BandR", (w * 0.3, 0), (w * 0.1, h * 0.98), RECT, GOLD, GOLD_EDGE, 3),
        box("Lock", (0, h * 0.02), (w * 0.2, h * 0.26), RRECT, GOLD, GOLD_EDGE, 4, 6,
            children=[box("Keyhole", (0, -2), (8, 14), RRECT, WOOD_EDGE, corner=4)]),
    ])


def open_chest(name, w=150, h=120):
    """The opened chest: the lid thrown back and a heap of coins."""
    return obj(name, (0, 0), [rt((w, h))], children=[
        box("LidBack", (0, h * 0.32), (w * 1.0, h * 0.34), RRECT, WOOD_DARK, WOOD_EDGE, 5, 16),
        box("Inside", (0, h * 0.08), (w * 0.9, h * 0.2), RRECT, "#3e2410ff", corner=8),
        coin("Coin1", (-w * 0.22, h * 0.16), 40),
        coin("Coin2", (w * 0.2, h * 0.18), 40),
        coin("Coin3", (0, h * 0.26), 44),
        box("Body", (0, -h * 0.2), (w, h * 0.58), RRECT, WOOD, WOOD_EDGE, 5, 12),
        box("BandL", (-w * 0.3, -h * 0.2), (w * 0.1, h * 0.58), RECT, GOLD, GOLD_EDGE, 3),
        box("BandR", (w * 0.3, -h * 0.2), (w * 0.1, h * 0.58), RECT, GOLD, GOLD_EDGE, 3),
    ], active=False)


def chest(i, pos):
    return obj("Chest%d" % (i + 1), pos,
               [rt((190, 180)), image(RRECT, "#00000000", corner=20, hit=True),
                click("Chests", "ChestHandler", "OpenChest", "~")],
               children=[
                   box("Chest selection", (0, 0), (196, 186), RRECT, "#fff59d55", "#fff59dff", 6, 28, active=False),
                   closed_chest("Chest icon"),
                   open_chest("coin icon"),
                   text("prizeTxt", (0, -78), (180, 50), "", 40, "#fff59dff", outline=3),
               ])


# ---- Pages -------------------------------------------------------------------------------

def chest_page():
    """The chest page, opened by the level-complete page's chest button."""
    chests = [chest(i, (-220 + 220 * (i % 3), 150 - 260 * (i // 3))) for i in range(6)]
    page = obj("Page", (0, 0), [full_rt(), image(RECT, "#0d3b4cff", hit=True)], active=False, children=[
        text("Title", (0, 520), (680, 90), "TREASURE CHESTS", 60, "#fff59dff"),
        obj("Counter", (230, 600), [rt((200, 70)), image(RRECT, "#00000055", corner=30),
                                    {"type": "CoinsStatus", "txt": "~/Coins"}], children=[
            coin("Coin", (-70, 0), 50),
            text("Coins", (25, 0), (140, 60), "+0", 36),
        ]),
        obj("Keys", (0, 390), [rt((420, 130))], children=[
            key_picture("Key%d" % (k + 1), (-130 + 130 * k, 30)) for k in range(3)]),
        obj("ChestGrid", (0, 0), [rt((680, 560))], children=chests),
        # Everything stays above the bottom banner (the lowest 112 px of the screen).
        text("TapHint", (0, -255), (680, 70), "Tap a chest to open it!", 40),
        obj("Reward", (0, -255), [rt((300, 90))], children=[text("RewardTxt", (0, 0), (300, 90), "", 72, "#fff59dff")]),
        button("WatchVideoForKeys", (0, -355), (480, 100), "   WATCH: +3 KEYS", PURPLE, PURPLE_EDGE,
               click("Chests", "ChestHandler", "WatchVideoToGetKeys"), 36, active=False,
               icon=key_picture("KeyIcon", (-200, 16), 0.45)),
        button("BackBtn", (0, -465), (300, 100), "BACK", GREEN, GREEN_EDGE, click("Chests", "ChestHandler", "ShowLC"),
               active=False),
        obj("CoinLayer", (0, 0), [full_rt()], children=[
            obj("CoinRef", (0, 0), [rt((44, 44)), image(CIRCLE, GOLD, GOLD_EDGE, 4),
                                    {"type": "AudioSource", "clipName": "coin", "playOnAwake": False}],
                active=False)]),
        sparkles("OpenSparkle", 95, active=False),
    ])
    return obj("Chests", (0, 0), [full_rt(), {
        "type": "ChestHandler", "Page": "~/Page", "chestGrid": "~/Page/ChestGrid",
        "keys": ["~/Page/Keys/Key%d" % (k + 1) for k in range(3)], "toHide": "~/Page/TapHint",
        "backBtn": "~/Page/BackBtn", "watchVideoForKeys": "~/Page/WatchVideoForKeys",
        "rewardTxt": "~/Page/Reward/RewardTxt", "effect": "~/Page/OpenSparkle",
        "coinRef": "~/Page/CoinLayer/CoinRef", "destinatioPoint": "~/Page/Counter/Coin"},
        {"type": "ChestSelection"}], children=[page])


def day_cell(i, amount):
    wide = i == 6
    size = (600, 170) if wide else (190, 190)
    pos = (0, -230) if wide else (-210 + 210 * (i % 3), 230 - 220 * (i // 3))
    kids = [
        box("Selected", (0, 0), (size[0] + 18, size[1] + 18), RRECT, "#00000000", "#fff59dff", 8, 30, active=False),
        text("Label", (0, size[1] / 2 - 28), (size[0], 40), "DAY %d" % (i + 1), 30, "#5b3c1eff", outline=0),
        coin("Coin", (-60, -8) if wide else (0, 2), 64 if wide else 56),
        text("Amount", (60, -8) if wide else (0, -62), (240, 50), str(amount), 40 if wide else 34, "#5b3c1eff",
             outline=0),
        box("Tick", (size[0] / 2 - 12, size[1] / 2 - 12), (56, 56), CIRCLE, GREEN, GREEN_EDGE, 4, active=False,
            children=[text("Mark", (0, 2), (56, 56), "\u2713", 38)]),
        sparkles("Particles", size[1] * 0.55, active=False),
    ]
    return obj("Day%d" % (i + 1), pos, [rt(size), image(RRECT, SAND_CELL, SAND_EDGE, 5, 26),
                                        {"type": "CanvasGroup"}], children=kids)


def daily_reward_page(rewards=(100, 200, 250, 300, 400, 500, 1000)):
    """The seven-day reward page, opened by the director's daily check."""
    cells = [day_cell(i, a) for i, a in enumerate(rewards)]
    panel = obj("Panel", (0, 0), [rt((680, 1000)), image(RRECT, TEAL_PANEL, TEAL_EDGE, 6, 40)], children=[
        text("Title", (0, 420), (640, 90), "DAILY REWARD", 60, "#fff59dff"),
        text("Sub", (0, 355), (640, 50), "Come back every day for more coins", 28, bold=False),
        obj("Days", (0, 0), [rt((660, 760))], children=cells),
        button("ClaimBtn", (-150, -405), (260, 100), "CLAIM", GREEN, GREEN_EDGE,
               click("DailyReward", "DailyRewardHandler", "ClaimBtnClick")),
        button("DoubleBtn", (150, -405), (260, 100), "CLAIM x2", PURPLE, PURPLE_EDGE,
               click("DailyReward", "DailyRewardHandler", "ClaimDoubleBtnClick"), 40),
        # Closing without a claim leaves the day due: the page comes back at the next level start.
        button("CloseBtn", (300, 460), (76, 76), "X", "#ef5350ff", "#7f0000ff",
               click("DailyReward", "DailyRewardHandler", "BackBtnClick"), 40),
    ])
    ui = {"type": "UIBase", "scaleElements": {"elements": ["~/Panel"], "distance": 0, "time": 0.35, "Delay": 0,
                                               "elementsDelay": 0, "needFade": True},
          "buttons": ["~/Panel/ClaimBtn", "~/Panel/DoubleBtn", "~/Panel/CloseBtn"]}
    page = dim_page("Page", [panel], ui)
    days = ["~/Page/Panel/Days/Day%d" % (i + 1) for i in range(7)]
    return obj("DailyReward", (0, 0), [full_rt(), {
        "type": "DailyRewardHandler", "MainObj": "~/Page", "DailyRewards": list(rewards),
        "TickMarks": [d + "/Tick" for d in days], "DaysCanvasGroup": days,
        "SelectedRoundObj": [d + "/Selected" for d in days], "Particles": [d + "/Particles" for d in days],
        "ClaimBtn": "~/Page/Panel/ClaimBtn", "DoubleRewardBtn": "~/Page/Panel/DoubleBtn"}], children=[page])


def gift_box(name, pos):
    return obj(name, pos, [rt((200, 190))], children=[
        box("Box", (0, -30), (180, 130), RRECT, "#e53935ff", "#7f0000ff", 5, 14),
        box("Lid", (0, 48), (200, 50), RRECT, "#ef5350ff", "#7f0000ff", 5, 12),
        box("RibbonV", (0, -10), (34, 176), RECT, GOLD, GOLD_EDGE, 3),
        box("BowL", (-34, 86), (60, 40), ELLIPSE, GOLD, GOLD_EDGE, 4),
        box("BowR", (34, 86), (60, 40), ELLIPSE, GOLD, GOLD_EDGE, 4),
        box("Knot", (0, 80), (30, 30), CIRCLE, GOLD, GOLD_EDGE, 4),
    ])


def daily_gift_page():
    """The daily gift pop-up, opened by the gift button of the in-game bar while a gift is due."""
    popup = obj("PopUp", (0, 0), [rt((600, 780)), image(RRECT, TEAL_PANEL, TEAL_EDGE, 6, 40)], children=[
        text("Title", (0, 320), (560, 90), "DAILY GIFT", 60, "#fff59dff"),
        sparkles("CoinEffect", 150, 10, active=False),
        gift_box("Gift", (0, 110)),
        obj("Value", (0, -70), [rt((320, 90))], children=[
            coin("Coin", (-100, 0), 64), text("RewardValueTxt", (30, 0), (220, 90), "1000", 64, "#fff59dff")]),
        button("ClaimDouble", (0, -190), (380, 100), "WATCH: x2", PURPLE, PURPLE_EDGE,
               click("DailyGift", "DailyGiftPage", "ClaimVideoBtnClick"), 40),
        button("Claim", (0, -305), (300, 90), "CLAIM", GREEN, GREEN_EDGE, click("DailyGift", "DailyGiftPage",
                                                                                   "ClaimBtnClick"), 40),
        button("CloseBtn", (255, 345), (76, 76), "X", "#ef5350ff", "#7f0000ff",
               click("DailyGift", "DailyGiftPage", "Close"), 40),
    ])
    return obj("DailyGift", (0, 0), [full_rt(), {
        "type": "DailyGiftPage", "Page": "~/Page", "PopUp": "~/Page/PopUp", "ClaimDouble": "~/Page/PopUp/ClaimDouble",
        "Claim": "~/Page/PopUp/Claim", "CloseBtn": "~/Page/PopUp/CloseBtn",
        "RewardValueTxt": "~/Page/PopUp/Value/RewardValueTxt", "CoinEffect": "~/Page/PopUp/CoinEffect",
        "OpenBtn": "/Canvas/InGame/GiftBtn"}], children=[dim_page("Page", [popup])])


def gift_button():
    """The in-game bar's gift button (shown by the gift page while a gift is due)."""
    g = gift_box("Icon", (0, 0))
    g["scale"] = 0.42
    return obj("GiftBtn", (-300, -175), [rt((96, 96), (0.5, 1)), image(RRECT, "#fff59d55", "#fff59dff", 4, 24,
                                                                        hit=True),
                                         click("DailyGift", "DailyGiftPage", "Open"),
                                         {"type": "LoopScaleTweenAnim", "_xx": 1.12, "_yy": 1.12, "_time": 0.6,
                                          "_delay": 0, "_easetype": 14, "_looptype": 2}],
               children=[g], active=False)


def clock_face(name, pos):
    return obj(name, pos, [rt((170, 170)), image(CIRCLE, "#fffdf5ff", TEAL_EDGE, 8)], children=[
        box("Hour", (0, 22), (12, 56), RRECT, TEAL_EDGE, corner=6),
        box("Minute", (30, 0), (70, 10), RRECT, TEAL_EDGE, corner=5),
        box("Hub", (0, 0), (20, 20), CIRCLE, GOLD, GOLD_EDGE, 3),
    ])


def offline_earnings_page():
    """The offline earnings pop-up, offered at a level start after at least an hour away."""
    popup = obj("PopUp", (0, 0), [rt((600, 780)), image(RRECT, TEAL_PANEL, TEAL_EDGE, 6, 40)], children=[
        text("Title", (0, 320), (560, 90), "WELCOME BACK!", 56, "#fff59dff"),
        text("Sub", (0, 255), (560, 50), "Your fish earned coins while you were away", 26, bold=False),
        sparkles("CoinsBlastEffect", 140, 10, active=False),
        clock_face("Clock", (0, 100)),
        obj("Value", (0, -70), [rt((320, 90))], children=[
            coin("Coin", (-100, 0), 64), text("CoinsTxt", (30, 0), (220, 90), "0", 64, "#fff59dff")]),
        button("ClaimDouble", (0, -190), (380, 100), "WATCH: x2", PURPLE, PURPLE_EDGE,
               click("OfflineEarnings", "OfflineEarningsPage", "Claim_DoubleClick"), 40),
        button("Claim", (0, -305), (300, 90), "CLAIM", GREEN, GREEN_EDGE,
               click("OfflineEarnings", "OfflineEarningsPage", "ClaimBtnClick"), 40),
    ])
    return obj("OfflineEarnings", (0, 0), [full_rt(), {
        "type": "OfflineEarningsPage", "Page": "~/Page", "PopUp": "~/Page/PopUp",
        "ClaimDouble": "~/Page/PopUp/ClaimDouble", "Claim": "~/Page/PopUp/Claim", "CoinsTxt": "~/Page/PopUp/Value/CoinsTxt",
        "CoinsBlastEffect": "~/Page/PopUp/CoinsBlastEffect"}], children=[dim_page("Page", [popup])])


def clock_service():
    """The clock of the clock rewards (one per run; the start-up scene's copy survives)."""
    return obj("DateController", None, [{"type": "DateController"}])


def add_reward_pages(objs):
    """Puts the reward pages on their own canvas above the level pages, the gift button in the
    in-game bar and the chest page behind the level-complete page's chest button."""
    objs.append(clock_service())
    pages = [chest_page(), daily_reward_page(), daily_gift_page(), offline_earnings_page()]
    objs.append(obj("RewardsCanvas", None, [{"type": "Canvas", "sortingOrder": 5}], children=pages))
    canvas = next(o for o in objs if o.get("name") == "Canvas")
    pages = {p["name"]: p for p in canvas["children"]}
    pages["InGame"]["children"].append(gift_button())
    # The chest control opens the chest page (its own Button had no click).
    chest_btn = next(c for c in pages["Complete"]["children"] if c["name"] == "ChestBtn")
    chest_btn["components"] = [c for c in chest_btn["components"] if c.get("type") != "Button"] + [
        click("Chests", "ChestHandler", "Open")]
