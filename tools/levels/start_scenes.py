# The start-up scene (the loading flow and the objects that live for the whole run) and the
# developer scene "SetLevel" (type a level number and play it). Canvas units 720 x 1280, y up.
from lib import obj, write
from shell_pages import SHELL_CANVAS, sound
import pages


def rt(size):
    return {"type": "RectTransform", "sizeDelta": list(size)}


def camera():
    return {"name": "Main Camera", "components": [{"type": "Camera"}]}


def shell():
    return {"comment": "the back key's exit panel and the toast strip", "include": SHELL_CANVAS}


def ad_manager(loading_panel=True):
    """The action director: rewards it pays, its delays and the loading panel it drives."""
    c = {"type": "AdManager", "M_Ad_Configs": "/Ad_Configs",
         "WelcomeGiftReward": 500, "RewardToWatchAnotherVideo": 100,
         "OfflineBonus_Hour": 200, "DailyBonus": 1000, "menuAdDelay": 1.0, "PopUpDelayTime": 1.0,
         "MenuAdTexture": "pictures/menu_ad.png"}
    if loading_panel:
        c.update({"Loading": "/Canvas/Loading", "LoadingTxt": "/Canvas/Loading/LoadingTxt",
                  "LoadingBar": "/Canvas/Loading/BarBack/Bar"})
    return {"name": "AdManager", "components": [c]}


def on_controller(component, op):
    # The notifications reach only the controller's own object: it outlives every scene, and a
    # controller that takes over from an earlier one brings its listeners with it.
    return [{"target": "/AdController", "component": component, "op": op}]


def ad_controller():
    """The advert placements of the house backend; the network bookkeeping hears the first
    network's banner and reward results, and the scene's sounds hold while an advert is up."""
    return {"name": "AdController", "components": [
        {"type": "GoogleAdMobController_Single",
         "interstitialAd_ID": "house-interstitial", "_rewarded_VideoAd_ID": "house-rewarded",
         "_rewarded_interstitialAd_ID": "house-rewarded-interstitial",
         "Right_bannerAd_ID": "house-banner-right", "Left_bannerAd_ID": "house-banner-left",
         "rectBannerAd_ID": "house-banner-rect", "appOpenAd_ID": "house-app-open",
         "OnAdLoadedEvent": on_controller("AdController", "AdmobBannerLoaded"),
         "OnAdFailedToLoadEvent": on_controller("AdController", "AdmobBannerFailed"),
         "OnAdOpeningEvent": on_controller("AdSoundHold", "Hold"),
         "OnAdFailedToShowEvent": on_controller("AdSoundHold", "Release"),
         "OnUserEarnedRewardEvent": on_controller("AdController", "AdmobRewardEarned"),
         "OnAdClosedEvent": on_controller("AdSoundHold", "Release")},
        {"type": "AdController"},
        {"type": "AdSoundHold"}]}


def ad_services():
    """The long-lived advertising objects a scene needs when the game starts in it (the
    start-up scene, the advertising test menu). A later scene's copies give way to the first
    director; the controller's newer copy takes over (its notifications come with it)."""
    return [{"name": "Ad_Configs", "include": "config/ad_configs.json"}, ad_manager(False),
            {"name": "DateController", "components": [{"type": "DateController"}]}, ad_controller()]


def loading_canvas():
    """Title, tagline and the loading bar shown while the configuration is fetched."""
    bar = {"name": "Bar", "components": [rt((468, 32)), {
        "type": "Image", "shape": 3, "cornerRadius": 16, "color": "#4fc3f7ff", "filled": True, "fillMethod": 0,
        "fillAmount": 0}]}
    bar_back = {"name": "BarBack", "components": [rt((480, 44)), {
        "type": "Image", "shape": 3, "cornerRadius": 22, "color": "#0b3d4aff", "outlineColor": "#ffffffaa",
        "outlineWidth": 3}], "children": [bar]}
    loading_txt = {"name": "LoadingTxt", "position": [0, -60], "components": [
        rt((480, 50)), {"type": "Text", "text": "Loading 0%", "fontSize": 34, "bold": False}]}
    return {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "position": [0, 220], "components": [
            rt((640, 160)), {"type": "Text", "text": "PINFISH", "fontSize": 120, "color": "#fff3c4ff", "outlineWidth": 5}]},
        {"name": "Tagline", "position": [0, 110], "components": [
            rt((640, 60)), {"type": "Text", "text": "pull the pins, save the fish", "fontSize": 36, "bold": False}]},
        {"name": "Loading", "active": False, "position": [0, -300], "components": [rt((520, 140))],
         "children": [bar_back, loading_txt]}]}


REMINDERS = ["The fish is waiting in its bowl. Come and pull a pin!",
             "New levels are flooding in. Save the fish!",
             "Your coins miss you. Come back and play!"]


def startup_scene():
    return {"comment": "The start-up scene: the configuration record, the long-lived advertising director, ad "
                       "controller, network bookkeeping and configuration reader, and the loading panel shown while "
                       "the configuration document is fetched and the first scene loads.",
            "objects": [
                camera(),
                {"name": "Ad_Configs", "include": "config/ad_configs.json"},
                ad_manager(),
                {"name": "DateController", "components": [{"type": "DateController"}]},
                ad_controller(),
                {"name": "XMLReader", "components": [{"type": "XMLReader"}]},
                loading_canvas(),
                {"name": "NotificationHandler", "comment": "the reminder scheduled at every start",
                 "components": [{"type": "NotificationHandler", "Allnotificaiontexts": REMINDERS}]},
                {"name": "FullScreen", "comment": "first run only: into full screen a second after the start",
                 "components": [{"type": "FullScreenController"}]},
                shell(), sound()]}


def set_level_scene():
    field = {"name": "LevelField", "position": [0, 100], "components": [
        rt((300, 100)), {"type": "Image", "shape": 3, "color": "#ffffffff"},
        {"type": "InputField", "text": "1", "textComponent": "~/Value"}],
        "children": [{"name": "Value", "components": [
            rt((300, 100)), {"type": "Text", "text": "1", "fontSize": 56, "color": "#263238ff", "outlineWidth": 0}]}]}
    play = {"name": "PlayBtn", "position": [0, -100], "components": [
        rt((320, 110)), {"type": "Image", "shape": 3, "cornerRadius": 30, "color": "#66bb6aff"},
        {"type": "Button", "onClick": [{"target": "/SetLevel", "component": "SetLevel", "op": "StartWithLevel",
                                        "argObject": "/Canvas/LevelField"}]}],
        "children": [{"name": "Label", "components": [rt((320, 110)), {"type": "Text", "text": "PLAY", "fontSize": 52}]}]}
    return {"comment": "Developer scene: type a level number and play it.",
            "objects": [
                camera(),
                {"name": "SetLevel", "components": [{"type": "SetLevel"}]},
                {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                    {"name": "Title", "position": [0, 300], "components": [
                        rt((600, 100)), {"type": "Text", "text": "PLAY LEVEL", "fontSize": 60}]},
                    field, play]},
                shell(), sound()]}


def with_button_sounds(scene):
    """Every button of the scene clicks through the scene's sound manager."""
    for o in scene["objects"]:
        pages.add_button_sounds(o)
    return scene


def build():
    write("scenes/Startup.json", with_button_sounds(startup_scene()))
    write("scenes/SetLevel.json", with_button_sounds(set_level_scene()))
