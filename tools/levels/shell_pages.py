# The shell: the menu scene (menu page, settings page) and the strip every scene carries
# (the back key's exit panel and the toast). Canvas units 720 x 1280, y up.
from lib import obj, write
from pages import (add_button_sounds, rt, full, image, text, label, button, click, coin_icon, ui_fish, uibase, star_image,
                   CREAM, INK, GOLD, GOLD_DARK, GREEN, ORANGE, PURPLE, BLUE, GREY, PANEL, COVER)

SHELL = "/ShellCanvas"
SHELL_CANVAS = "prefabs/Shell/ShellCanvas.json"  # the prefab every scene includes
MENU = "/Canvas/MenuPage"
SETTINGS = "/Canvas/SettingsPage"
RED = ("#ef5350ff", "#7f0000ff")


def shell_canvas():
    """Exit panel and toast strip, above every page of any scene."""
    toast = obj("Toast", (0, -430), [rt((620, 96)), image("#263238ee", 3, 48, "#ffffff88", 3, raycast=False),
                                     {"type": "ScaleTweenAnim", "AnimTime": 0.35},
                                     {"type": "ToastHandler", "ToastTxt": "~/Text", "showSeconds": 2.5}],
                children=[obj("Text", (0, 0), [rt((580, 80)), text("", 32, "#ffffffff")])])
    panel = obj("Panel", (0, 0), [rt((600, 520)), image(PANEL, 3, 50, GOLD, 6),
                                  {"type": "ScaleTweenAnim", "AnimTime": 0.35}], children=[
        obj("Title", (0, 170), [rt((560, 90)), text("LEAVE PINFISH?", 54, GOLD)]),
        obj("Fish", (0, 50), [rt((200, 140))], children=[ui_fish("Fish", "#ff8a24ff", "#ffb04aff", 150)]),
        obj("Desc", (0, -55), [rt((540, 60)), text("The fish will miss you.", 32, CREAM, bold=False)]),
        button("YesBtn", (-135, -170), (230, 100), "YES", RED, [click("YesClick", None, SHELL, "ExitPopUp")], 48),
        button("NoBtn", (135, -170), (230, 100), "NO", GREEN, [click("NoClick", None, SHELL, "ExitPopUp")], 48),
    ])
    exit_panel = obj("ExitPanel", (0, 0), [full()], children=[
        obj("Cover", (0, 0), [full(), image(COVER, 2, 0)]), panel, exit_ad()], active=False)
    return {"name": "ShellCanvas", "components": [{"type": "Canvas", "sortingOrder": 100},
                                                  {"type": "ExitPopUp", "PopUp_NoAd": "~/ExitPanel",
                                                   "ExitAdObj": "~/ExitPanel/ExitAd"}],
            "children": [rate_page(), share_page(), toast, exit_panel,
                         # the share sheet's handler: SHARE buttons of every scene reach it through the director
                         obj("NativeShare", None, [{"type": "NativeShareHandler"}])]}


def exit_ad():
    """The exit panel's advert under the panel: the maker's other game (the menu advert's
    picture), marked as an advert; a tap opens the record's ExitAdLinkTo. ExitPopUp shows it
    only when that link is set and adverts are allowed."""
    return obj("ExitAd", (0, -370), [rt((560, 170)), image("#0b3d4aff", 3, 30, GOLD, 4),
                                     {"type": "Button", "onClick": [click("ExitAdClick", None, SHELL, "ExitPopUp")]},
                                     {"type": "ButtonSound"}],
               active=False, children=[
        obj("Picture", (-218, 0), [rt((84, 150)), {"type": "RawImage", "texture": "pictures/menu_ad.png",
                                                   "color": "#ffffffff", "raycastTarget": False}]),
        obj("Name", (40, 32), [rt((420, 60)), text("BUBBLE REEF", 44, GOLD)]),
        obj("Tag", (40, -26), [rt((420, 44)), text("from the makers of Pinfish", 26, CREAM, bold=False)]),
        obj("Badge", (246, 58), [rt((52, 32)), image("#ffffff33", 3, 8, raycast=False)],
            children=[obj("Text", (0, 0), [rt((52, 32)), text("AD", 20, CREAM)])]),
    ])


RATE = SHELL + "/RatePage"
SHARE = SHELL + "/SharePage"


def rate_page():
    stars = []
    for i in range(5):
        x = -200 + 100 * i
        stars.append(obj("Star%d" % (i + 1), (x, 40), [rt((92, 92)), star_image("#00000033", "#ffd54fff", 4, 92, raycast=True),
                                                      {"type": "Button", "onClick": [click("StarClick", i + 1, RATE, "RatePage")]},
                                                      {"type": "ButtonSound"}],
                         children=[obj("Fill", (0, 0), [rt((92, 92)), star_image(GOLD, GOLD_DARK, 4, 92)], active=False)]))
    # The foot of the panel: a strip of the sea floor with two happy fish, as in the game.
    art = obj("Art", (0, -228), [rt((560, 100))], children=[
        obj("Sand", (0, -22), [rt((540, 44)), image("#ecc98cff", 3, 20, "#5b3c1eff", 3, raycast=False)]),
        obj("Pebble", (40, -24), [rt((46, 22)), image("#b9a27aff", 1, 0, "#7d6a4aff", 2, raycast=False)]),
        obj("Weed1", (-240, 14), [rt((20, 76)), image("#2e7d32ff", 1, 0, "#1b5e20ff", 3, raycast=False)]),
        obj("Weed2", (-214, 6), [rt((18, 60)), image("#388e3cff", 1, 0, "#1b5e20ff", 3, raycast=False)]),
        obj("Weed3", (236, 10), [rt((20, 70)), image("#2e7d32ff", 1, 0, "#1b5e20ff", 3, raycast=False)]),
        obj("FishL", (-120, 30), [rt((120, 70))], children=[ui_fish("Fish", "#ff8a24ff", "#ffb04aff", 76)]),
        obj("FishR", (120, 36), [rt((120, 70))], children=[ui_fish("Fish", "#4fc3f7ff", "#81d4faff", 66)]),
        obj("Bubble1", (-60, 44), [rt((16, 16)), image("#d9f6f2aa", 0, outline="#ffffffff", ow=2, raycast=False)]),
        obj("Bubble2", (186, 56), [rt((12, 12)), image("#d9f6f2aa", 0, outline="#ffffffff", ow=2, raycast=False)]),
    ])
    for f in ("FishL", "FishR"):  # smiling
        fish = next(c for c in art["children"] if c["name"] == f)["children"][0]
        next(c for c in fish["children"] if c["name"] == "Smile")["active"] = True
    panel = obj("Panel", (0, 0), [rt((600, 560)), image(PANEL, 3, 50, GOLD, 6)], children=[
        art,
        obj("Title", (-20, 200), [rt((480, 90)), text("ENJOY PINFISH?", 44, GOLD)]),
        obj("Desc", (0, 130), [rt((540, 60)), text("Tap the stars to rate the game", 30, CREAM, bold=False)]),
        *stars,
        button("RateBtn", (0, -120), (300, 100), "RATE", GREEN, [click("RateClick", None, RATE, "RatePage")], 48, active=False),
        button("ThankYouBtn", (0, -120), (300, 100), "THANK YOU", BLUE, [click("ThankYouClick", None, RATE, "RatePage")], 40,
               active=False),
        button("CloseBtn", (250, 230), (80, 80), "X", RED, [click("Close", None, RATE, "RatePage")], 40),
    ])
    return obj("RatePage", (0, 0), [full(), {"type": "RatePage", "PopUp": "~/Panel",
                                             "FillStars": ["~/Panel/Star%d/Fill" % (i + 1) for i in range(5)],
                                             "RateBtn": "~/Panel/RateBtn", "ThankYouBtn": "~/Panel/ThankYouBtn",
                                             "Desc": "~/Panel/Desc"}],
               children=[obj("Cover", (0, 0), [full(), image(COVER, 2, 0)]), panel])


def share_page():
    panel = obj("Panel", (0, 0), [rt((600, 560)), image(PANEL, 3, 50, GOLD, 6)], children=[
        # Narrower than the panel: the close button has the top right corner to itself.
        obj("Title", (-20, 200), [rt((420, 90)), text("SHARE PINFISH", 48, GOLD)]),
        obj("Fish", (-150, 60), [rt((160, 110))], children=[ui_fish("Fish", "#ff8a24ff", "#ffb04aff", 120)]),
        obj("Fish2", (150, 60), [rt((160, 110))],
            children=[ui_fish("Fish", "#4fc3f7ff", "#81d4faff", 120)]),
        obj("Desc", (0, -40), [rt((540, 90)), text("Friends need saving too!\nSend them the game.", 30, CREAM, bold=False)]),
        button("ShareBtn", (0, -170), (300, 100), "SHARE", GREEN, [click("ShareClick", None, SHARE, "SharePage")], 48),
        button("CloseBtn", (250, 230), (80, 80), "X", RED, [click("Close", None, SHARE, "SharePage")], 40),
    ])
    return obj("SharePage", (0, 0), [full(), {"type": "SharePage", "PopUp": "~/Panel", "CloseBtn": "~/Panel/CloseBtn",
                                              "Desc": "~/Panel/Desc"}],
               children=[obj("Cover", (0, 0), [full(), image(COVER, 2, 0)]), panel])


def toggle(name, pos, caption, op):
    """A settings toggle: the row's label and a switch whose animator bool "isOn" is its state."""
    knob_on = obj("On", (0, 0), [rt((150, 76)), image("#66bb6aff", 3, 38, "#1b5e20ff", 4, raycast=False)],
                  children=[obj("Knob", (37, 0), [rt((62, 62)), image("#ffffffff", 0, raycast=False)]),
                            obj("Txt", (-30, 0), [rt((70, 50)), text("ON", 26, "#ffffffff")])])
    knob_off = obj("Off", (0, 0), [rt((150, 76)), image("#78909cff", 3, 38, "#37474fff", 4, raycast=False)],
                   children=[obj("Knob", (-37, 0), [rt((62, 62)), image("#eceff1ff", 0, raycast=False)]),
                             obj("Txt", (30, 0), [rt((70, 50)), text("OFF", 26, "#ffffffff")])])
    path = SETTINGS + "/Panel/" + name + "/" + name + "Switch"
    switch = obj(name + "Switch", (150, 0), [rt((150, 76)), image("#00000000", 3, 38),
                                     {"type": "Button", "onClick": [
                                         click("OnOrOFF", None, SETTINGS, "Settings", path),
                                         click(op, None, SETTINGS, "Settings", path)]},
                                     {"type": "ButtonSound"},
                                     {"type": "Animator", "states": [
                                         {"parameter": "isOn", "value": True, "show": ["On"], "hide": ["Off"]},
                                         {"parameter": "isOn", "value": False, "show": ["Off"], "hide": ["On"]}]}],
                 children=[knob_on, knob_off])
    return obj(name, pos, [rt((480, 100))], children=[
        obj("Label", (-110, 0), [rt((260, 80)), text(caption, 40, CREAM, alignment="MiddleLeft")]), switch])


def settings_page():
    back = button("BackBtn", (230, 320), (90, 90), "X", RED, [click("BackBtnClick", None, SETTINGS, "SettingsPageHandler")], 44)
    back["components"].append({"type": "PageBackButton", "ActiveOnEnable": True})
    panel = obj("Panel", (0, 0), [rt((600, 820)), image(PANEL, 3, 50, GOLD, 6)], children=[
        obj("Title", (-30, 320), [rt((400, 90)), text("SETTINGS", 56, GOLD)]),
        back,
        toggle("Sound", (0, 200), "SOUND", "OnOffSounds"),
        toggle("Music", (0, 90), "MUSIC", "OnOffMuisc"),
        toggle("Vibration", (0, -20), "VIBRATION", "OnOffVibration"),
        toggle("Motion", (0, -130), "CALM MOTION", "OnOffReducedMotion"),
        button("PrivacyBtn", (0, -250), (420, 90), "PRIVACY POLICY", BLUE,
               [click("Privacypolicyclicked", None, SETTINGS, "Settings")], 36),
        button("HomeBtn", (0, -350), (420, 90), "HOME", GREY, [click("HomeBtnClick", None, SETTINGS, "Settings")], 40),
    ])
    return obj("SettingsPage", None, [full(), uibase(scale=["Panel"], buttons=["Panel/BackBtn", "Panel/PrivacyBtn", "Panel/HomeBtn"]),
                                      {"type": "Settings", "soundBtn": "~/Panel/Sound/SoundSwitch",
                                       "musicBtn": "~/Panel/Music/MusicSwitch", "vibrationBtn": "~/Panel/Vibration/VibrationSwitch",
                                       "reducedMotionBtn": "~/Panel/Motion/MotionSwitch"},
                                      {"type": "SettingsPageHandler", "MainObj": SETTINGS}],
               children=[obj("Cover", (0, 0), [full(), image(COVER, 2, 0)]), panel])


def bubble(name, pos, d, dur, end_y_unused=None):
    return obj(name, pos, [rt((d, d)), image("#ffffff38", 0, outline="#ffffff88", ow=2, raycast=False)])


def menu_page():
    # The rate button keeps its own state (off once rated): the page does not block it.
    menu_btns = ["PlayBtn", "SettingsBtn", "LevelsBtn", "MoreGamesBtn"]
    coins = obj("Coins", (200, 560), [rt((250, 74)), image("#0a2f3bff", 3, 37, "#6f97a3ff", 3, raycast=False)],
                children=[coin_icon("Coin", (-88, 0), 52),
                          obj("Amount", (24, 0), [rt((170, 60)), text("0", 38, GOLD)])])
    settings_btn = button("SettingsBtn", (-270, 560), (100, 100), "", GREY, [click("Open", None, SETTINGS, "SettingsPageHandler")],
                          children=[obj("Gear", (0, 0), [rt((56, 56)), image("#eceff1ff", 0, outline="#37474fff", ow=10, raycast=False),
                                                          {"type": "Rotateobject", "speed": 20, "direction": 0}])])
    play = button("PlayBtn", (0, -250), (380, 140), "PLAY", GREEN, [click("PlayBtnClick", None, MENU, "MenuPageHandler")], 70)
    play["components"].append({"type": "ScaleTween", "endScale": 1.08, "duration": 0.8})
    more = button("MoreGamesBtn", (135, -420), (260, 96), "MORE GAMES", PURPLE, [click("MoreGamesClick", None, MENU, "MenuPageHandler")], 32)
    # The level list takes the menu's place (Close also puts the follow button away).
    levels_btn = button("LevelsBtn", (-135, -420), (260, 96), "LEVELS", BLUE,
                        [click("Close", None, MENU, "MenuPageHandler"), click("SetActive", True, LEVELS, "GameObject")], 38)
    rate = button("RateBtn", (-150, -545), (220, 84), "RATE", ORANGE, [], 38,
                  children=[obj("Star", (-78, 0), [rt((40, 40)), star_image(GOLD, GOLD_DARK, 3, 40)])])
    rate["components"].append({"type": "RateBtnHandler"})
    fish = obj("FishSwim", (-110, 60), [rt((300, 200)), {"type": "PingPongMove", "endVal": 110, "duration": 2.5}],
               children=[ui_fish("Fish", "#ff8a24ff", "#ffb04aff", 220)])
    return obj("MenuPage", None, [full(), uibase(top=["Title", "Coins", "SettingsBtn"], bottom=["Offers", "PlayBtn", "LevelsBtn", "MoreGamesBtn", "RateBtn", "SocialPanel"],
                                                 buttons=menu_btns),
                                  {"type": "MenuPageHandler", "MainObj": MENU, "CoinsTxt": "~/Coins/Amount",
                                   "ScreenTransitionObj": "/Canvas/Transition"}], children=[
        obj("Title", (0, 330), [rt((640, 200)), text("PINFISH", 116, GOLD, outline=6)]),
        obj("Tagline", (0, 240), [rt((640, 60)), text("pull the pins, save the fish", 34, CREAM, bold=False)]),
        fish,
        coins, settings_btn, play, levels_btn, more, rate, social_panel((150, -545)), offers_row(),
    ])


LEVELS = "/Canvas/LevelSelection"
LEVELS_PER_PAGE = 20  # 4 columns, 5 rows


def padlock(name):
    """A locked level: the tile dimmed under its name, and a padlock."""
    lock = obj("Padlock", (0, -18), [rt((64, 70))], children=[
        obj("Shackle", (0, 16), [rt((40, 44)), image("#00000000", 0, outline="#cfd8dcff", ow=7, raycast=False)]),
        obj("Body", (0, -12), [rt((60, 44)), image("#b0bec5ff", 3, 10, "#37474fff", 4, raycast=False)],
            children=[obj("Hole", (0, 0), [rt((12, 18)), image("#37474fff", 3, 5, raycast=False)])]),
    ])
    return obj(name, (0, 0), [rt((150, 150)), image("#04202b99", 3, 30, raycast=False)], children=[lock], active=False)


def level_button(n):
    """One level: its name, a play mark while open, a padlock while locked."""
    x, y = -247.5 + 165 * ((n - 1) % 4), 400 - 160 * (((n - 1) % LEVELS_PER_PAGE) // 4)
    play_mark = obj("select", (0, -14), [rt((54, 54)), image("#ffffffff", 4, 0, "#1b5e20ff", 3, raycast=False,
                                                             points=[[-0.35, 0.5], [0.5, 0], [-0.35, -0.5]])])
    names = obj("names", (0, 44), [rt((140, 40))], children=[
        obj("lName", (0, 0), [rt((140, 40)), text("Level %d" % n, 28, CREAM)])])
    return obj("Level%d" % n, (x, y), [rt((150, 150)), image("#1c4a5aff", 3, 30, "#8fb8c4ff", 4),
                                       {"type": "Button", "onClick": [click("PlayLevel", n, LEVELS, "LevelSelectionHandler")]},
                                       {"type": "ButtonSound"}],
               children=[padlock("lock"), names, play_mark])


def level_loading():
    """The level list's own loading screen: the bar fills, then the level scene opens."""
    bar = obj("Bar", (0, 0), [rt((468, 32)), image("#4fc3f7ff", 3, 16, raycast=False, filled=True, fillMethod=0,
                                                   fillAmount=0)])
    return obj("Loading", None, [full(), image("#04202bff", 2, 0), {"type": "LaunchLoading", "loadingBar": "~/BarBack/Bar"}],
               children=[obj("Fish", (0, 200), [rt((300, 200))], children=[ui_fish("Fish", "#ff8a24ff", "#ffb04aff", 220)]),
                         obj("LevelTxt", (0, 30), [rt((600, 100)), text("LEVEL", 72, GOLD)]),
                         obj("BarBack", (0, -120), [rt((480, 44)), image("#0b3d4aff", 3, 22, "#ffffffaa", 3, raycast=False)],
                             children=[bar]),
                         obj("Note", (0, -190), [rt((480, 50)), text("Loading...", 34, CREAM, bold=False)])],
               active=False)


def level_selection_page(count):
    """Every level of the campaign, a page of twenty at a time; the newest open page first."""
    pages = []
    for p in range((count + LEVELS_PER_PAGE - 1) // LEVELS_PER_PAGE):
        first = p * LEVELS_PER_PAGE + 1
        pages.append(obj("Page%d" % (p + 1), (0, 0), [rt((720, 820))],
                         children=[level_button(n) for n in range(first, min(count, first + LEVELS_PER_PAGE - 1) + 1)],
                         active=(p == 0)))
    back = button("BackBtn", (280, 560), (90, 90), "X", RED,
                  [click("SetActive", False, LEVELS, "GameObject"), click("Open", None, MENU, "MenuPageHandler")], 44)
    nav = obj("Nav", (0, -420), [rt((640, 100))], children=[
        button("PrevBtn", (-220, 0), (130, 96), "<", GREY, [click("PrevPage", None, LEVELS, "LevelSelectionHandler")], 56),
        obj("PageTxt", (0, 0), [rt((220, 70)), text("1 / 1", 40, CREAM)]),
        button("NextBtn", (220, 0), (130, 96), ">", GREY, [click("NextPage", None, LEVELS, "LevelSelectionHandler")], 56),
    ])
    handler = {"type": "LevelSelectionHandler",
               "lvlButtons": [LEVELS + "/Strip/Page%d/Level%d" % ((n - 1) // LEVELS_PER_PAGE + 1, n) for n in range(1, count + 1)],
               "levelSlider": "~/Strip", "levelsPerPage": LEVELS_PER_PAGE,
               "prevBtn": "~/Nav/PrevBtn", "nextBtn": "~/Nav/NextBtn", "pageTxt": "~/Nav/PageTxt",
               "loadingScreen": "~/Loading", "loadingTxt": "~/Loading/LevelTxt"}
    return obj("LevelSelection", None, [full(), image(COVER, 2, 0),
                                        uibase(top=["Title", "BackBtn"], bottom=["Nav"], buttons=["BackBtn"]), handler],
               children=[obj("Title", (-30, 560), [rt((420, 100)), text("LEVELS", 68, GOLD)]),
                         back,
                         obj("Strip", (0, 0), [rt((720, 820))], children=pages),
                         nav, level_loading()],
               active=False)


def offers_row():
    """GIFT / SPECIAL / FREE COINS: the player's gift pages (offer_pages.py), between the fish
    and PLAY. SPECIAL keeps its own state (off once every offer is taken): the page does not
    re-enable it."""
    from offer_pages import pause_controls
    row = pause_controls()
    row["position"] = [0, -110]
    return row


SOCIAL = [("FacebookBtn", "LIKE", BLUE, "FacebookBtnClick", "FBCoinsTxt", "FBRewardCoins"),
          ("YoutubeBtn", "SUBSCRIBE", RED, "YoutubeBtnClick", "YoutubeCoinsTxt", "YoutubeRewardCoins"),
          ("TwitterBtn", "FOLLOW", ("#29b6f6ff", "#01579bff"), "TwitterBtnClick", "TwitterCoinsTxt", "TwitterRewardCoins"),
          ("InstagramBtn", "FOLLOW", PURPLE, "InstagramBtnClick", "InstagramCoinsTxt", "InstagramRewardCoins")]


def social_panel(pos):
    """One follow button at a time, with the coins it is worth."""
    path = MENU + "/SocialPanel"
    kids, comp = [], {"type": "SocialBtnsController"}
    for name, caption, style, op, txt, reward in SOCIAL:
        b = button(name, (0, 0), (220, 84), "", style, [click(op, None, path, "SocialBtnsController")], 30, active=False,
                   children=[obj("Caption", (-30, 0), [rt((140, 60)), text(caption, 28, "#ffffffff")]),
                             coin_icon("Coin", (62, 0), 30),
                             obj("Coins", (62, -30), [rt((80, 30)), text("0", 22, GOLD)])])
        kids.append(b)
        comp[name] = "~/" + name
        comp[txt] = "~/%s/Coins" % name
        comp[reward] = 50
    return obj("SocialPanel", pos, [rt((220, 84)), comp], children=kids)


def decorations():
    """Bubbles that rise and turn, and swaying weed at the bottom of the menu."""
    kids = []
    for i, (x, y, d, spd) in enumerate([(-260, -560, 34, 1.2), (250, -500, 26, -1.6), (300, 120, 40, 0.8),
                                        (-300, 200, 22, -1.0), (40, -600, 30, 1.4)]):
        b = bubble("Bubble%d" % (i + 1), (x, y), d, 0)
        b["components"].append({"type": "Rotator", "rotationSpeed": spd, "Axis": [0, 0, 1], "beginDelay": 0.5 * i})
        b["children"] = [obj("Shine", (-d * 0.2, d * 0.2), [rt((d * 0.3, d * 0.3)), image("#ffffffaa", 0, raycast=False)])]
        kids.append(b)
    for i, x in enumerate((-320, -230, 230, 330)):
        kids.append(obj("Weed%d" % (i + 1), (x, -600), [rt((44, 200), pivot=(0.5, 0)),
                                                        image("#2e7d32ff", 1, 0, "#1b5e20ff", 3, raycast=False),
                                                        {"type": "LoopScaleTweenAnim", "_xx": 0.8, "_yy": 1.08,
                                                         "_time": 1.1 + 0.2 * i, "_easetype": 14, "_looptype": 2}]))
    return obj("Decor", None, [full()], children=kids)


def menu_scene():
    from offer_pages import offers_include
    sound = {"name": "SoundManager", "children": [{"name": "Music", "components": [{"type": "AudioSource", "loop": True}]},
                                                  {"name": "Source3", "components": [{"type": "AudioSource"}]}],
             "components": [{"type": "SoundManager", "MUSICSOURCE": ["~/Music"], "SOURCE3": "~/Source3",
                             "bg_music_clip": ["music_menu", "music_calm"], "source3clips": ["button_click"]}]}
    transition = obj("Transition", (0, 0), [full(), image("#04202bff", 2, 0, raycast=False),
                                            {"type": "FadeEffectHandler", "_fademode": 1, "fadeAmount": 0,
                                             "fadeTime": 0.6, "fadeDelay": 0},
                                            # faded out after 0.6 s, then only a clear page over the menu
                                            {"type": "AutoDestroy", "duration": 1.0}])
    import levels
    canvas_obj = obj("Canvas", None, [{"type": "Canvas"}], children=[decorations(), menu_page(), settings_page(),
                                                                      level_selection_page(len(levels.all_levels())),
                                                                      transition])
    return {"objects": [{"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 10,
                                                                "backgroundColor": "#125a6eff", "backgroundBottom": "#a6ece6ff"}]},
                        sound, canvas_obj,
                        # the menu advert and the more-games tile (offer_pages.py)
                        {"include": "prefabs/Offers/CrossPromoCanvas.json"},
                        # the gift, special-rewards and free-coins pages the row above opens
                        offers_include(MENU + "/Offers/SpecialBtn"),
                        # a returning player's seven-day reward and offline earnings (reward_pages.py)
                        *menu_reward_pages(),
                        {"include": SHELL_CANVAS}]}


def menu_reward_pages():
    """The clock's pages the director opens on the menu report (its daily check)."""
    from reward_pages import clock_service, daily_reward_page, offline_earnings_page
    return [clock_service(), obj("RewardsCanvas", None, [{"type": "Canvas", "sortingOrder": 5}],
                                 children=[daily_reward_page(), offline_earnings_page()])]


def build():
    write(SHELL_CANVAS, shell_canvas())
    menu = menu_scene()
    for o in menu["objects"]:
        add_button_sounds(o)
    write("scenes/MenuScene.json", menu)
    # "Menu" is what the older level-end operations load: the same menu, without a second copy.
    write("scenes/Menu.json", {"comment": "The menu scene again, under the name the older level-end operations load.",
                               "include": "scenes/MenuScene.json", "objects": []})
    build_test_scenes()


# ---- the advertising test menu and its two test scenes (developer tools: --scene AdsTestMenu) ----

def camera():
    return {"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 10,
                                                   "backgroundColor": "#263238ff", "backgroundBottom": "#455a64ff"}]}


def sound():
    return {"name": "SoundManager", "children": [{"name": "Music", "components": [{"type": "AudioSource", "loop": True}]},
                                                 {"name": "Source3", "components": [{"type": "AudioSource"}]}],
            "components": [{"type": "SoundManager", "MUSICSOURCE": ["~/Music"], "SOURCE3": "~/Source3",
                            "PlayMusicDefault": False, "bg_music_clip": ["music_calm"], "source3clips": ["button_click"]}]}


TEST_BUTTONS = [("PlayClick", "LEVEL SELECTION"), ("WatchVideo", "VIDEO: +1000"), ("ShowRewardVideoAd", "REWARD VIDEO"),
                ("ShowAd", "INTERSTITIAL"), ("MoreGamesClick", "MORE GAMES"), ("FBShareClick", "SHARE"),
                ("LBClick", "LEADERBOARD"), ("ACHClick", "ACHIEVEMENTS"), ("SubmitScore", "SUBMIT 1000"),
                ("AdsCheckButtonClick", "ADS CHECK PAGE"), ("FBLoginClick", "LOGIN"), ("ValidateIronSource", "VALIDATE"),
                ("LoadIronSourceAd", "LOAD NET 2"), ("ShowIronSourceAd", "SHOW NET 2"),
                ("ShowIronSourceVideoAd", "VIDEO NET 2")]


def ads_test_menu():
    from offer_pages import coins_added_popup
    kids = [obj("Title", (0, 560), [rt((640, 80)), text("ADVERT TESTS", 52, GOLD)]),
            obj("Coins", (0, 480), [rt((500, 60)), text("Coins:100", 38, CREAM)])]
    for i, (op, caption) in enumerate(TEST_BUTTONS):
        x = -170 if i % 2 == 0 else 170
        y = 370 - (i // 2) * 110
        kids.append(button(op + "Btn", (x, y), (320, 90), caption, BLUE if i % 2 == 0 else PURPLE,
                           [click(op, None, "/Canvas", "MenuSample")], 28))
    canvas = obj("Canvas", None, [{"type": "Canvas"}, {"type": "MenuSample", "CoinsTxt": "~/Coins"}], children=kids)
    offers = obj("OffersCanvas", None, [{"type": "Canvas", "sortingOrder": 6}], children=[coins_added_popup()])
    from start_scenes import ad_services
    # Started on its own (--scene AdsTestMenu), the menu brings the director and the controller
    # its buttons talk to.
    return {"objects": [camera(), sound()] + ad_services() + [canvas, offers, {"include": SHELL_CANVAS}]}


def test_scene(title, note):
    back = button("BackBtn", (0, -300), (300, 100), "BACK", GREY, [click("Load", None, "/Canvas/BackBtn", "LoadSceneOnClick")], 44)
    back["components"].append({"type": "LoadSceneOnClick", "sceneName": "AdsTestMenu"})
    canvas = obj("Canvas", None, [{"type": "Canvas"}], children=[
        obj("Title", (0, 200), [rt((640, 90)), text(title, 50, GOLD)]),
        obj("Note", (0, 80), [rt((600, 120)), text(note, 30, CREAM, bold=False)]), back])
    return {"objects": [camera(), sound(), canvas, {"include": SHELL_CANVAS}]}


# Every slot of the ad controller, the ones the game itself never shows included, and the
# service's inspector: the page for checking the advert service by hand.
CHECK_BUTTONS = [("Right_ShowBannerAd", "BOTTOM BANNER"), ("Left_ShowBannerAd", "TOP BANNER"),
                 ("Right_HideBanner", "HIDE BOTTOM"), ("Left_HideBanner", "HIDE TOP"),
                 ("Right_DestroyBannerAd", "DESTROY BOTTOM"), ("Left_DestroyBannerAd", "DESTROY TOP"),
                 ("RequestRect_BannerAd", "LOAD SQUARE"), ("Show_Rect_BannerAd", "SHOW SQUARE"),
                 ("Hide_Rect_BannerAd", "HIDE SQUARE"), ("ShowInterstitialAd", "INTERSTITIAL"),
                 ("ShowAppOpenAd", "APP OPEN"), ("OpenAdInspector", "INSPECTOR")]


def ads_check_page():
    from start_scenes import ad_services
    scene = test_scene("ADS CHECK", "Every advert slot of this build;\nsee the log for its events.")
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    canvas["children"][0]["position"] = [0, 540]
    canvas["children"][1]["position"] = [0, 440]
    back = next(c for c in canvas["children"] if c["name"] == "BackBtn")
    back["position"] = [0, -470]
    for i, (op, caption) in enumerate(CHECK_BUTTONS):
        x = -170 if i % 2 == 0 else 170
        y = 320 - (i // 2) * 120
        canvas["children"].append(button(op + "Btn", (x, y), (320, 96), caption, BLUE if i % 2 == 0 else PURPLE,
                                         [click(op, None, "/AdController", "GoogleAdMobController_Single")], 28))
    scene["objects"][2:2] = ad_services()
    return scene


def build_test_scenes():
    write("scenes/AdsTestMenu.json", ads_test_menu())
    write("scenes/LevelSelectionSample.json", test_scene("LEVEL SELECTION", "A stand-in for a level list:\nthe game plays levels in order."))
    write("scenes/AdsCheckPage.json", ads_check_page())
