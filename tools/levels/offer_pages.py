# Gift, reward and unlock-offer pages: the gift page, the special rewards ladder, the free-coins
# page (opened from the pause page of the level scene), the gift box and coins-added pop-ups and
# the watch-to-unlock offer (opened by the director after listed levels). Same look as the clock
# reward pages: deep teal panels with dark outlines, gold coins, green claim and purple video
# controls. The pages share one canvas, a prefab the level and menu scenes include; their
# bindings name their holder under OFFERS ("/OffersCanvas/").
import math

from lib import obj, write
import pages
from reward_pages import (CIRCLE, ELLIPSE, RECT, RRECT, GOLD, GOLD_EDGE, TEAL_PANEL, TEAL_EDGE, GREEN, GREEN_EDGE,
                          PURPLE, PURPLE_EDGE, rt, full_rt, image, box, text, coin, sparkles, dim_page, gift_box)

OFFERS = "/OffersCanvas/"
GREY, GREY_EDGE = "#90a4aeff", "#37474fff"
RED, RED_EDGE = "#ef5350ff", "#7f0000ff"

# Fish the pages give (indices of the fish collection). 6 and 8 are the video fish of the
# collection; the gift page prefers the cheap ones first, the offer cycles through three.
GIFT_FISH = [1, 2, 3, 4, 5, 7]
UNLOCK_FISH = [3, 5, 7]
SPECIAL_FISH = 8


def click(holder, component, op, arg=None):
    b = {"target": OFFERS + holder, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return {"type": "Button", "onClick": [b]}


def button(name, pos, size, label, color, edge, binding, font=44, active=None, icon=None):
    kids = [text("Label", (0, 0), size, label, font)] + ([icon] if icon else [])
    return obj(name, pos, [rt(size), image(RRECT, color, edge, 5, 30, hit=True), binding], children=kids,
               active=active)


def play_icon(pos):
    """The video mark on video controls: a white triangle in a dark disc."""
    return box("Video", pos, (54, 54), CIRCLE, "#00000055", "#ffffffcc", 3, children=[
        obj("Play", (3, 0), [rt((26, 28)), {"type": "Image", "shape": 4, "color": "#ffffffff", "raycastTarget": False,
                                            "points": [[-0.5, 0.5], [0.5, 0], [-0.5, -0.5]]}])])


def video_button(name, pos, size, label, binding, font=40, active=None):
    return button(name, pos, size, "     " + label, PURPLE, PURPLE_EDGE, binding, font, active,
                  icon=play_icon((-size[0] / 2 + 46, 0)))


def close_button(name, pos, binding):
    return button(name, pos, (76, 76), "X", RED, RED_EDGE, binding, 40)


def coin_pile(name, pos, n, active=False):
    """A heap of n coins, wider with more coins."""
    kids = []
    rows = [n]
    if n > 3:
        rows = [n - n // 3 - (n // 6), n // 3, n // 6] if n >= 6 else [n - n // 3, n // 3]
    y = -(len(rows) - 1) * 17
    for r, count in enumerate(rows):
        for i in range(count):
            x = (i - (count - 1) / 2) * 46
            kids.append(coin("C%d_%d" % (r, i), (round(x, 1), y), 58))
        y += 34
    return obj(name, pos, [rt((60 + 46 * max(rows), 60 + 34 * len(rows)))], children=kids, active=active)


def fish_picture(name, colours, fish, w=200, active=False):
    body, tail = colours[fish]
    f = pages.ui_fish(name, body, tail, w)
    f["active"] = active
    return f


def panel(size, children):
    return obj("PopUp", (0, 0), [rt(size), image(RRECT, TEAL_PANEL, TEAL_EDGE, 6, 40)], children=children)


def counter(pos):
    return obj("Counter", pos, [rt((220, 70)), image(RRECT, "#00000055", corner=30),
                                {"type": "CoinsStatus", "txt": "~/Coins"}], children=[
        coin("Coin", (-75, 0), 50), text("Coins", (25, 0), (150, 60), "0", 36)])


def ui_page(elements, buttons):
    return {"type": "UIBase", "scaleElements": {"elements": ["~/" + e for e in elements], "distance": 0, "time": 0.35,
                                                "Delay": 0, "elementsDelay": 0.05, "needFade": True},
            "buttons": ["~/" + b for b in buttons]}


# ---- Director pop-ups ------------------------------------------------------------------------

def gift_box_popup():
    """The gift box after a listed completed level: a video opens it."""
    g = gift_box("Gift", (0, 90))
    g["scale"] = [1.35, 1.35]
    pop = panel((600, 800), [
        text("Title", (0, 320), (560, 90), "A GIFT FOR YOU!", 58, "#fff59dff"),
        sparkles("Glow", 150, 12, 22, active=True) | {"position": [0, 90]},
        g,
        text("Sub", (0, -110), (560, 60), "Watch a video to open it", 32, bold=False),
        video_button("ContinueBtn", (0, -215), (400, 104), "OPEN", click("GiftBox", "GiftBoxPopUp", "ContinueBtnClick"),
                     44),
        button("NoThanksBtn", (0, -330), (260, 76), "No, thanks", GREY, GREY_EDGE,
               click("GiftBox", "GiftBoxPopUp", "NoThanksBtnClick"), 32),
    ])
    return obj("GiftBox", (0, 0), [full_rt(), {
        "type": "GiftBoxPopUp", "Page": "~/Page", "PopUp": "~/Page/PopUp", "ContinueBtn": "~/Page/PopUp/ContinueBtn",
        "NoThanksBtn": "~/Page/PopUp/NoThanksBtn"}], children=[dim_page("Page", [pop])])


def coins_added_popup():
    """An amount to claim, or twice it for a video (after the gift box, and the menu's video button)."""
    pop = panel((600, 760), [
        text("Title", (0, 300), (560, 90), "COINS!", 64, "#fff59dff"),
        text("Desc", (0, 225), (560, 60), "Here are your coins", 34, bold=False),
        sparkles("Sparkle", 100, 10, active=True) | {"position": [0, 60]},
        coin_pile("Pile", (0, 60), 6, active=True),
        obj("Value", (0, -110), [rt((340, 90))], children=[
            coin("Coin", (-110, 0), 64), text("RewardDesc", (30, 0), (240, 90), "0", 64, "#fff59dff")]),
        video_button("Claim2XBtn", (0, -215), (400, 100), "CLAIM x2",
                     click("CoinsAdded", "CoinsAddedPopUp", "Claim2XBtnClick")),
        button("ClaimBtn", (0, -320), (300, 90), "CLAIM", GREEN, GREEN_EDGE,
               click("CoinsAdded", "CoinsAddedPopUp", "ClaimBtnClick"), 40),
    ])
    return obj("CoinsAdded", (0, 0), [full_rt(), {
        "type": "CoinsAddedPopUp", "Page": "~/Page", "PopUp": "~/Page/PopUp", "ClaimBtn": "~/Page/PopUp/ClaimBtn",
        "Claim2XBtn": "~/Page/PopUp/Claim2XBtn", "Desc": "~/Page/PopUp/Desc",
        "RewardDesc": "~/Page/PopUp/Value/RewardDesc"}], children=[dim_page("Page", [pop])])


def watch_to_unlock_popup(colours):
    """One locked fish for a video, then the congratulations view with the same fish."""
    shows = [fish_picture("Fish%d" % f, colours, f, 240) for f in UNLOCK_FISH]
    offer = obj("WatchTounlockPop", (0, 0), [rt((600, 820))], children=[
        text("Title", (0, 330), (560, 90), "NEW FISH!", 62, "#fff59dff"),
        text("Sub", (0, -80), (560, 60), "Watch a video to unlock it for free", 30, bold=False),
        video_button("WatchBtn", (0, -190), (400, 104), "UNLOCK",
                     click("WatchToUnlock", "WatchToUnlockPopUp", "WatchToUnlockBtnClick"), 44),
        button("NoThanksBtn", (0, -310), (260, 76), "No, thanks", GREY, GREY_EDGE,
               click("WatchToUnlock", "WatchToUnlockPopUp", "Close"), 32),
    ], active=False)
    done = obj("CongratulationsPop", (0, 0), [rt((600, 820))], children=[
        text("Title", (0, 330), (560, 90), "CONGRATULATIONS!", 52, "#fff59dff"),
        # Around the fish shown above, clear of the words below it.
        sparkles("Sparkle", 150, 12, active=True) | {"position": [0, 120]},
        text("Sub", (0, -80), (560, 60), "A new fish joins your bowl", 32, bold=False),
        button("ContinueBtn", (0, -200), (320, 100), "CONTINUE", GREEN, GREEN_EDGE,
               click("WatchToUnlock", "WatchToUnlockPopUp", "ContinueBtnClick"), 42),
    ], active=False)
    pop = panel((600, 820), [
        obj("Showcase", (0, 120), [rt((360, 300)), image(CIRCLE, "#a6ece655", "#a6ece6ff", 4)], children=shows),
        offer, done,
    ])
    return obj("WatchToUnlock", (0, 0), [full_rt(), {
        "type": "WatchToUnlockPopUp", "Page": "~/Page", "PopUp": "~/Page/PopUp",
        "WatchTounlockPop": "~/Page/PopUp/WatchTounlockPop", "CongratulationsPop": "~/Page/PopUp/CongratulationsPop",
        "NoThanksBtn": "~/Page/PopUp/WatchTounlockPop/NoThanksBtn",
        "AllUpgrades": ["~/Page/PopUp/Showcase/Fish%d" % f for f in UNLOCK_FISH],
        "UnlockUpgradeIndexs": UNLOCK_FISH}], children=[dim_page("Page", [pop])])


def watch_video_upgrade():
    """The watch-video fish offer the director asks after listed levels (it always declines)."""
    return obj("WatchVideoUpgrade", None, [{"type": "Watchvideoupgradescript"}])


# ---- Pages opened by the player --------------------------------------------------------------

def free_coins_page():
    """500 coins for every completed video."""
    pop = panel((620, 860), [
        text("Title", (0, 350), (560, 90), "FREE COINS", 62, "#fff59dff"),
        counter((0, 265)),
        sparkles("Sparkle", 150, 10, active=True) | {"position": [0, 60]},
        coin_pile("Pile", (0, 60), 10, active=True),
        text("Sub", (0, -120), (560, 60), "Watch a video, get 500 coins!", 32, bold=False),
        video_button("RewardBtn", (0, -230), (420, 104), "+500", click("FreeCoins", "StoreHandler", "RewardBtnClick"),
                     48),
        button("BackBtn", (0, -350), (260, 84), "BACK", GREEN, GREEN_EDGE,
               click("FreeCoins", "StoreHandler", "BackBtnClick"), 38),
    ])
    page = dim_page("Page", [pop], ui_page(["PopUp"], ["PopUp/RewardBtn", "PopUp/BackBtn"]))
    return obj("FreeCoins", (0, 0), [full_rt(), {"type": "StoreHandler", "MainObj": "~/Page"}], children=[page])


def gift_page(colours, fish_count):
    """The gift cycle: 500 free coins once, then a fish and coins for videos, in turn."""
    fishes = [fish_picture("Fish%d" % i, colours, i, 240) for i in range(fish_count)]
    piles = [coin_pile("Pile%d" % k, (0, 0), n) for k, n in enumerate((3, 6, 10))]
    pop = panel((620, 860), [
        # Left of centre and a little smaller: clear of the close control at the panel's corner.
        text("TitleTxt", (-25, 350), (470, 90), "GET FREE COINS", 44, "#fff59dff"),
        counter((0, 280)),
        obj("Show", (0, 90), [rt((400, 300)), image(CIRCLE, "#a6ece633", "#a6ece6aa", 4)],
            children=fishes + piles + [sparkles("Particle%d" % k, 150 + 10 * k, 10) for k in range(3)]),
        text("CoinRewardTxt", (0, -115), (560, 80), "", 54, "#fff59dff"),
        button("ClaimFreeBtn", (0, -235), (320, 104), "CLAIM", GREEN, GREEN_EDGE,
               click("Gift", "GiftHandler", "ClaimBtnClick"), 48, active=False),
        video_button("ClaimWatchBtn", (0, -235), (420, 104), "CLAIM", click("Gift", "GiftHandler", "ClaimWatchBtnClick"),
                     46, active=False),
        # Inside the panel's top, below the top bar's corner (the balance shows over the page).
        close_button("BackBtn", (270, 365), click("Gift", "GiftHandler", "BackBtnClick")),
    ])
    page = dim_page("Page", [pop], ui_page(["PopUp"], ["PopUp/ClaimFreeBtn", "PopUp/ClaimWatchBtn", "PopUp/BackBtn"]))
    show = "~/Page/PopUp/Show/"
    return obj("Gift", (0, 0), [full_rt(), {
        "type": "GiftHandler", "MainObj": "~/Page", "fishes": [show + "Fish%d" % i for i in range(fish_count)],
        "FishRewardIndexs": GIFT_FISH, "ClaimFreeBtn": "~/Page/PopUp/ClaimFreeBtn",
        "ClaimWatchBtn": "~/Page/PopUp/ClaimWatchBtn", "CoinRewards": [show + "Pile%d" % k for k in range(3)],
        "CoinRewardTxt": "~/Page/PopUp/CoinRewardTxt", "TitleTxt": "~/Page/PopUp/TitleTxt",
        "Particles": [show + "Particle%d" % k for k in range(3)]}], children=[page])


SPECIAL_OFFERS = ("1000 COINS", "1500 COINS", "SPECIAL FISH", "3000 COINS")


def ladder_step(i, label, colours):
    # The fish with its tail fits the tile: the body is offset right to make room for the tail.
    icon = (fish_picture("Fish", colours, SPECIAL_FISH, 72, active=True) if i == 2 else
            coin_pile("Coins", (0, 0), (2, 3, 0, 6)[i], active=True))
    icon["position"] = [10 if i == 2 else 0, 22]
    if i != 2:
        icon["scale"] = [0.62, 0.62]
    return obj("Step%d" % (i + 1), (-225 + 150 * i, -20), [rt((136, 150)), image(RRECT, "#f4d58dff", "#8a5a19ff", 4, 20)],
               children=[icon, text("Label", (0, -50), (130, 40), label.replace(" COINS", ""), 26, "#5b3c1eff", outline=0)])


def special_rewards_page(colours, open_control):
    """Four offers, each taken once for a video; the one on offer is the big control."""
    deco = [fish_picture("Deco%d" % k, colours, f, 110, active=True) | {"position": [x, 250]}
            for k, (f, x) in enumerate(((0, -200), (SPECIAL_FISH, 0), (1, 200)))]
    offers = [video_button("Offer%d" % (i + 1), (0, -210), (460, 110), label,
                           click("SpecialRewards", "SplRewardHandler", "ClaimBtnClick", i), 40, active=False)
              for i, label in enumerate(SPECIAL_OFFERS)]
    pop = panel((640, 840), [
        text("Title", (-25, 355), (480, 90), "SPECIAL REWARDS", 42, "#fff59dff"),
        obj("Fishes", (0, 0), [rt((600, 200))], children=deco),
        obj("Ladder", (0, 60), [rt((620, 170))], children=[ladder_step(i, s, colours) for i, s in enumerate(SPECIAL_OFFERS)]),
        obj("Effects", (0, 40), [rt((600, 200))], children=[
            sparkles("Particle%d" % (i + 1), 80, 8) | {"position": [-225 + 150 * i, 0]} for i in range(4)]),
        text("Sub", (0, -110), (600, 60), "One video for each reward", 30, bold=False),
        obj("Offers", (0, 0), [rt((600, 900))], children=offers),
        close_button("BackBtn", (280, 365), click("SpecialRewards", "SplRewardHandler", "BackBtnClick")),
    ])
    page = dim_page("Page", [pop], ui_page(["PopUp"], ["PopUp/BackBtn"]))
    return obj("SpecialRewards", (0, 0), [full_rt(), {
        "type": "SplRewardHandler", "MainObj": "~/Page",
        "fishes": ["~/Page/PopUp/Fishes/Deco%d" % k for k in range(3)],
        "SplFreeOfferBtns": ["~/Page/PopUp/Offers/Offer%d" % (i + 1) for i in range(4)],
        **({"SplRewardBtn": open_control} if open_control else {}), "SpecialFishIndex": SPECIAL_FISH,
        "Particles": ["~/Page/PopUp/Effects/Particle%d" % (i + 1) for i in range(4)],
        "BackBtn": "~/Page/PopUp/BackBtn"}], children=[page])


def pause_controls():
    """The row of the pause page that opens the player's gift pages."""
    def small(name, x, label, holder, component, colour, edge):
        return button(name, (x, 0), (210, 90), label, colour, edge, click(holder, component, "Open"), 32)
    return obj("Offers", (0, -460), [rt((700, 100))], children=[
        small("GiftPageBtn", -230, "GIFT", "Gift", "GiftHandler", RED, RED_EDGE),
        small("SpecialBtn", 0, "SPECIAL", "SpecialRewards", "SplRewardHandler", PURPLE, PURPLE_EDGE),
        small("FreeCoinsBtn", 230, "FREE COINS", "FreeCoins", "StoreHandler", "#ffb74dff", "#6d3a00ff"),
    ])


OFFERS_PREFAB = "prefabs/Offers/OffersCanvas.json"


def offer_canvas(fish_names):
    """Every offer page on one canvas, a prefab the level and menu scenes include. The control
    that opens the special rewards page (disabled once every offer is taken) is the scene's own:
    offers_include() sets it."""
    colours = pages.fish_colours(fish_names)
    children = [watch_video_upgrade(), gift_page(colours, len(fish_names)), special_rewards_page(colours, None),
                free_coins_page(), watch_to_unlock_popup(colours), gift_box_popup(), coins_added_popup()]
    canvas = obj("OffersCanvas", None, [{"type": "Canvas", "sortingOrder": 6}], children=children)
    pages.add_button_sounds(canvas)
    return canvas


def offers_include(special_control):
    """The offer canvas in a scene; `special_control` is the path of the scene's SPECIAL control."""
    return {"include": OFFERS_PREFAB, "set": [{"object": "SpecialRewards", "component": "SplRewardHandler",
                                               "field": "SplRewardBtn", "value": special_control}]}


def add_offer_pages(objs):
    """Puts the offer pages on their own canvas above the reward pages and the row that opens
    the player's gift pages on the pause page."""
    objs.append(offers_include("/Canvas/Pause/Offers/SpecialBtn"))
    canvas = next(o for o in objs if o.get("name") == "Canvas")
    pause = next(p for p in canvas["children"] if p["name"] == "Pause")
    # Below the how-to-play panel, which covers the whole page when open.
    kids = pause["children"]
    at = next((i for i, c in enumerate(kids) if c["name"] == "HelpPanel"), len(kids))
    kids.insert(at, pause_controls())


# ---- The loading scene's welcome gift ----------------------------------------------------

def welcome_gift_page():
    """The welcome gift, opened at the end of a new player's first level (nothing covers that
    level). Its claim goes to the reward entry point, which pays nothing, so the page promises
    no amount."""
    g = gift_box("Gift", (0, 80))
    g["scale"] = [1.2, 1.2]
    pop = panel((600, 720), [
        text("Title", (0, 280), (560, 90), "WELCOME!", 64, "#fff59dff"),
        sparkles("Sparkle", 140, 10, active=True) | {"position": [0, 80]},
        g,
        text("Desc", (0, -110), (560, 100), "You saved your first fish! Many more need you.", 30, bold=False),
        button("ClaimBtn", (0, -240), (320, 100), "LET'S GO", GREEN, GREEN_EDGE,
               {"type": "Button", "onClick": [{"target": "/WelcomeCanvas/WelcomeGift", "component": "WelcomeGiftPage",
                                               "op": "claimBtnClick"}]}, 42),
    ])
    holder = obj("WelcomeGift", (0, 0), [full_rt(), {
        "type": "WelcomeGiftPage", "Page": "~/Page", "PopUp": "~/Page/PopUp", "ClaimBtn": "~/Page/PopUp/ClaimBtn",
        "Desc": "~/Page/PopUp/Desc"}], children=[dim_page("Page", [pop])])
    return obj("WelcomeCanvas", None, [{"type": "Canvas", "sortingOrder": 6}], children=[holder])


WELCOME_PREFAB = "prefabs/Offers/WelcomeCanvas.json"


def write_welcome_gift():
    """The welcome gift canvas, a prefab the level scene includes."""
    canvas = welcome_gift_page()
    pages.add_button_sounds(canvas)
    write(WELCOME_PREFAB, canvas)


# ---- Cross-promotion: the menu advert and the more-games tile --------------------------

PROMO = "/CrossPromoCanvas/"
PROMO_PREFAB = "prefabs/Offers/CrossPromoCanvas.json"


def promo_click(holder, component, op):
    return {"type": "Button", "onClick": [{"target": PROMO + holder, "component": component, "op": op}]}


def menu_ad_page():
    """The menu advert: the designer's picture (AdManager.MenuAdTexture) full size, a tap opens
    its link, the close control grows in after 2.5 s."""
    picture = obj("MenuAdImg", (0, 0), [rt((600, 1066)), {"type": "RawImage", "color": "#ffffffff", "raycastTarget": True},
                                        promo_click("MenuAd", "MenuAdPage", "MenuAdClick")], children=[
        text("Name", (0, 400), (560, 110), "BUBBLE REEF", 72, "#fff59dff", outline=6),
        text("Tag", (0, 320), (560, 60), "from the makers of Pinfish", 30, bold=False),
        obj("PlayNow", (0, -390), [rt((380, 110)), image(RRECT, GREEN, GREEN_EDGE, 5, 34)], children=[
            text("Label", (0, 0), (380, 110), "PLAY NOW", 50)]),
    ])
    frame = box("Frame", (0, 0), (616, 1082), RRECT, "#00000000", "#fff59dff", 8, 24)
    close = button("CloseBtn", (270, 500), (80, 80), "X", RED, RED_EDGE, promo_click("MenuAd", "MenuAdPage", "Close"), 42)
    page = dim_page("Page", [picture, frame, close])
    return obj("MenuAd", (0, 0), [full_rt(), {"type": "MenuAdPage", "Page": "~/Page", "MenuAdImg": "~/Page/MenuAdImg",
                                              "CloseBtn": "~/Page/CloseBtn"}], children=[page])


def more_games_tile(pos=(-255, 70)):
    """The rotating more-games tile: one downloaded picture; hidden while none is there. It sits
    beside the menu's fish, clear of the GIFT / SPECIAL / FREE COINS row below."""
    return obj("MoreGamesTile", pos, [rt((180, 210)), image(RRECT, TEAL_PANEL, "#fff59dff", 5, 24, hit=True),
                                      {"type": "OtherGameController", "OtherGameImage": "~/Picture"},
                                      promo_click("MoreGamesTile", "OtherGameController", "MGBtnClick")], children=[
        obj("Picture", (0, 14), [rt((156, 156)), {"type": "RawImage", "color": "#ffffffff", "raycastTarget": False}]),
        text("Label", (0, -84), (170, 36), "NEW GAME", 26, "#fff59dff"),
    ])


def write_cross_promo():
    """The menu advert and the more-games tile, a prefab for the menu scene to include."""
    canvas = obj("CrossPromoCanvas", None, [{"type": "Canvas", "sortingOrder": 7}],
                 children=[more_games_tile(), menu_ad_page()])
    pages.add_button_sounds(canvas)
    write(PROMO_PREFAB, canvas)


def build():
    import art
    write(OFFERS_PREFAB, offer_canvas(art.fish_names()))
    write_welcome_gift()
    write_cross_promo()
