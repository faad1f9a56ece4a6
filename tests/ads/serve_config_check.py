#!/usr/bin/env python3
"""The sample configuration document, served by scripts/serve-config.sh from 127.0.0.1, reaches
the game: the state dump's record holds what the document says, section by section.
Usage: serve_config_check.py SOURCE_DIR PINFISH_BINARY"""
import json, os, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

src, binary = sys.argv[1], sys.argv[2]
sample = os.path.join(src, "docs", "remote-config", "com.pinfish.game.xml")
designed = json.load(open(os.path.join(src, "assets", "config", "ad_configs.json")))["components"][0]
root = ET.parse(sample).getroot()
failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: the dump has %r, the document means %r" % (what, got, want))


def ints(text):
    return [int(x) for x in text.split("_")]


with tempfile.TemporaryDirectory() as d:
    dump = os.path.join(d, "s.json")
    env = dict(os.environ, PINFISH_BIN=binary)
    run = subprocess.run([os.path.join(src, "scripts", "serve-config.sh"), "--headless", "--quick-start",
                          "--seconds", "12", "--data-dir", d, "--dump-state", dump],
                         env=env, capture_output=True, text=True, timeout=120)
    if run.returncode != 0 or not os.path.exists(dump):
        sys.exit("FAIL: serve-config.sh exited %d\n%s%s" % (run.returncode, run.stdout, run.stderr))
    state = json.load(open(dump))

check("the document was read", state["statics"].get("XMLReader.IsXmlDataLoaded"), True)
c = state["config"]
for name in ("Addelay", "Version", "PopUpLvls", "WatchToUnlockPop", "AdIn"):
    if name not in root.attrib or root.find(name) is None:
        failures.append("the sample no longer sets the gated section %s" % name)
e = root.find("Addelay")
check("AdDelay", c["AdDelay"], int(e.get("Addelay")))
check("AdStartFromlvl", c["AdStartFromlvl"], int(e.get("AdStartLvl")))
check("CurrentVersion", c["CurrentVersion"], root.find("Version").get("Version"))
e = root.find("PopUpLvls")
check("RatingPopInLevels", c["RatingPopInLevels"], ints(e.get("RateInLvls")))
check("SharingPopInLevels", c["SharingPopInLevels"], ints(e.get("ShareInLvls")))
# Gift levels and the fish offers add to the designers' lists.
check("GiftPopInLevels", c["GiftPopInLevels"], designed["GiftPopInLevels"] + ints(e.get("GiftInLvls")))
gift = int(e.get("GiftCoins"))
added = c["GiftBoxCoinsList"][len(designed["GiftBoxCoinsList"]):]
check("GiftBoxCoinsList (designers' first)", c["GiftBoxCoinsList"][:len(designed["GiftBoxCoinsList"])],
      designed["GiftBoxCoinsList"])
check("gift amounts added", len(added), 20)
check("gift amounts are GiftCoins + 100 x 1..9", [a for a in added if (a - gift) % 100 or not 100 <= a - gift <= 900], [])
e = root.find("WatchToUnlockPop")
check("WatchToUnlockPopList_LC", c["WatchToUnlockPopList_LC"], designed["WatchToUnlockPopList_LC"] + ints(e.get("LCCount")))
check("WatchToUnlockPopList_LF", c["WatchToUnlockPopList_LF"], designed["WatchToUnlockPopList_LF"] + ints(e.get("LFCount")))
e = root.find("AdType")
check("RotationAdsList", c["RotationAdsList"], ints(e.get("RotationType")))
check("RotationVideoAdsList", c["RotationVideoAdsList"], ints(e.get("RotationRewardType")))
check("RotationBannerAdsList", c["RotationBannerAdsList"], ints(e.get("RotationBannerType")))
check("AdPriorityList", c["AdPriorityList"], ints(e.get("AdPriority")))
e = root.find("AdIn")
check("action flags", [s["IsActive"] for s in c["M_Ad_ButtonAction"]], [x == 1 for x in ints(e.get("pages"))])
check("banner flags", [s["IsActive"] for s in c["M_Ad_BannerAtPage"]], [x == 1 for x in ints(e.get("BannerAdPages"))])
check("IsAdsOn", c["IsAdsOn"], int(e.get("AdsOn")))
check("IsMenuAdOn", c["IsMenuAdOn"], int(e.get("MenuAdOn")))

if failures:
    sys.exit("FAIL:\n  " + "\n  ".join(failures))
print("the sample document served from 127.0.0.1 is read as written (%d sections)" % len(list(root)))
