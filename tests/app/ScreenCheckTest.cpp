// The screen check: every page of the shipped scenes, opened the way a player opens it (the
// start-up scene, then taps and keys by a script), at five window sizes. Each run's state dump
// lists what the frame drew and where taps land; the judge below turns that into one line per
// fault, naming page, size and control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double Area() const { return std::max(0.0, w) * std::max(0.0, h); }
};

Box BoxOf(const json& e) { return {e.value("x", 0.0), e.value("y", 0.0), e.value("w", 0.0), e.value("h", 0.0)}; }

Box Intersection(const Box& a, const Box& b) {
  double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  double x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

bool Under(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// A text's ink box from the renderer is its line box: trim the blank above and below the glyphs.
Box Ink(const json& e) {
  Box b = BoxOf(e);
  double trim = b.h * 0.18;
  return {b.x + 1, b.y + trim, b.w - 2, b.h - 2 * trim};
}

// Every fault of one dumped screen, one line each, prefixed with `where` (page and size).
std::vector<std::string> ScreenFaults(const json& screen, const std::string& where) {
  std::vector<std::string> out;
  auto fault = [&](const std::string& s) { out.push_back(where + ": " + s); };
  const double W = screen.value("width", 0), H = screen.value("height", 0);
  const json& drawn = screen["drawn"];
  // The top layer: what was drawn after the last cover (a modal page's dim hides what is below).
  size_t first = 0;
  for (size_t i = 0; i < drawn.size(); ++i)
    if (drawn[i].value("cover", false)) first = i + 1;
  auto live = [&](const std::string& path) {
    for (size_t i = first; i < drawn.size(); ++i)
      if (Under(drawn[i].value("path", ""), path)) return true;
    return false;
  };

  // One line per control: what fails a control is not repeated for its label.
  std::vector<std::string> failed;
  auto faultAt = [&](const std::string& path, const std::string& s) {
    if (std::find(failed.begin(), failed.end(), path) != failed.end()) return;
    failed.push_back(path);
    fault(s);
  };
  auto inFailed = [&](const std::string& p) {
    for (const std::string& f : failed)
      if (Under(p, f)) return true;
    return false;
  };
  for (const json& b : screen["buttons"]) {
    const std::string path = b.value("path", "");
    Box r = BoxOf(b);
    if (!b.value("interactable", true) || r.w < 2 || r.h < 2 || !live(path)) continue;
    auto fault = [&](const std::string& s) { faultAt(path, s); };
    if (r.x < -0.5 || r.y < -0.5 || r.x + r.w > W + 0.5 || r.y + r.h > H + 0.5)
      fault("control " + path + " is not wholly inside the window");
    const std::string hit = b.value("hit", "");
    if (!Under(hit, path)) fault("control " + path + ": a tap at its centre reaches " + (hit.empty() ? "nothing" : hit));
    else if (b.value("share", 1.0) < 0.8)
      fault("control " + path + ": " + std::to_string(static_cast<int>(100 - 100 * b.value("share", 1.0))) +
            " % of it is covered");
    // Its label and icons stay inside it.
    for (size_t i = first; i < drawn.size(); ++i) {
      const json& d = drawn[i];
      std::string p = d.value("path", "");
      if (p == path || !Under(p, path)) continue;
      Box k = d.value("kind", "") == "text" ? Ink(d) : BoxOf(d);
      constexpr double kSlack = 4;
      if (k.x < r.x - kSlack || k.y < r.y - kSlack || k.x + k.w > r.x + r.w + kSlack || k.y + k.h > r.y + r.h + kSlack)
        fault("control " + path + ": " + p + " leaves its rect");
    }
  }

  // Texts: none covered by what is drawn after it, none over another.
  for (size_t i = first; i < drawn.size(); ++i) {
    const json& t = drawn[i];
    if (t.value("kind", "") != "text") continue;
    const std::string tp = t.value("path", "");
    Box ink = Ink(t);
    if (ink.Area() <= 0 || inFailed(tp)) continue;
    for (size_t j = first; j < drawn.size(); ++j) {
      if (j == i) continue;
      const json& o = drawn[j];
      const std::string op = o.value("path", "");
      if (op == tp || o.value("cover", false)) continue;
      Box cut = Intersection(ink, o.value("kind", "") == "text" ? Ink(o) : BoxOf(o));
      if (o.value("kind", "") == "text") {
        if (j > i && cut.w > 4 && cut.h > 4)
          fault("texts \"" + t.value("text", "") + "\" (" + tp + ") and \"" + o.value("text", "") + "\" (" + op + ") overlap");
      } else if (j > i && o.value("opaque", false) && !Under(tp, op) && cut.Area() > 0.15 * ink.Area()) {
        fault("text \"" + t.value("text", "") + "\" (" + tp + ") is covered by " + op);
      }
    }
  }

  // The level's heads-up display keeps off its solid art and its liquid at rest.
  for (size_t i = first; i < drawn.size(); ++i) {
    const json& d = drawn[i];
    const std::string p = d.value("path", "");
    // The stall prompt is meant to sit over the level: it asks the stuck player to retry.
    if (!Under(p, "Canvas/InGame") || p == "Canvas/InGame" || Under(p, "Canvas/InGame/StallWatch") || inFailed(p)) continue;
    Box hud = d.value("kind", "") == "text" ? Ink(d) : BoxOf(d);
    for (const json& c : screen["colliders"]) {
      if (c.value("trigger", false) || c.value("name", "") == "Sand") continue;
      Box cut = Intersection(hud, BoxOf(c));
      if (cut.w > 2 && cut.h > 2) {
        std::string top = p.substr(0, p.find('/', std::string("Canvas/InGame/").size()));
        faultAt(top, "heads-up " + top + " overlaps the level's " + c.value("path", ""));
        break;
      }
    }
  }
  return out;
}

// One page: how a player reaches it. `level` > 0 stores that many levels done first (a
// returning player past level 5 starts in the menu).
struct Page {
  const char* name;
  int levelsDone;
  double seconds;
  const char* script;
  const char* shows;  // a path the page draws on top: proof that the script reached it
  const char* setting = nullptr;  // "KEY int VALUE" stored first (e.g. the keys a player holds)
  const char* scene = nullptr;    // a scene started on its own (the developer scenes), not the start-up
};

// Script times count from the scene's start. The start-up adverts and the seven-day reward
// (where the pop-up arbiter shows them) are closed as a player closes them (a tap on an absent control does nothing), a page is
// opened at 10.5 s, and the advert a button may bring is closed once it can be.
#define CLOSE_ALL "5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n"
#define OPEN(what) CLOSE_ALL "10.5 " what "\n14.5 tap Close\n"
const Page kPages[] = {
    {"start-up", 0, 1.0, "", "Canvas/Title"},
    {"house-advert", 8, 3.5, "", "HouseAd/Panel"},
    {"menu", 8, 14, CLOSE_ALL, "Canvas/MenuPage/PlayBtn"},
    {"settings", 8, 19, OPEN("tap SettingsBtn"), "Canvas/SettingsPage"},
    {"rate", 8, 19, OPEN("tap RateBtn"), "ShellCanvas/RatePage"},
    {"gift", 8, 19, OPEN("tap GiftPageBtn"), "OffersCanvas"},
    {"special-rewards", 8, 19, OPEN("tap SpecialBtn"), "OffersCanvas"},
    {"free-coins", 8, 19, OPEN("tap FreeCoinsBtn"), "OffersCanvas"},
    {"exit-panel", 8, 14, CLOSE_ALL "10.5 key escape\n", "ShellCanvas/ExitPanel"},
    {"levels", 23, 13, OPEN("tap LevelsBtn"), "Canvas/LevelSelection/Strip"},
    {"level-loading", 23, 14, CLOSE_ALL "10.5 tap LevelsBtn\n12 tap Level21\n", "Canvas/LevelSelection/Loading"},
    // A returning player's reward pages in the menu, after the app-open advert (offline: a stamp of 2024).
    {"menu-daily-reward", 8, 8.5, "6.5 tap Close\n", "RewardsCanvas/DailyReward"},
    {"menu-offline-earnings", 8, 8.5, "6.5 tap Close\n", "RewardsCanvas/OfflineEarnings",
     "OfflineEarningsLastTime string -8584975396854775808"},
    {"daily-reward", 0, 20, OPEN("tap Pin1") "16.5 tap ClaimBtn\n", "RewardsCanvas/DailyReward"},
    {"level-in-game", 0, 14, CLOSE_ALL, "Canvas/InGame/PauseBtn"},
    {"pause", 0, 19, OPEN("tap PauseBtn"), "Canvas/Pause"},
    {"pause-links", 3, 19, OPEN("tap PauseBtn"), "Canvas/Pause/Links", "MenuActivated int 1"},
    {"how-to-play", 3, 19, OPEN("tap PauseBtn") "16 tap HelpBtn\n", "Canvas/Pause/HelpPanel"},
    {"fish-selection", 4, 19, OPEN("tap FishBtn"), "Canvas/FishSelect"},
    {"level-gift", 0, 19, OPEN("tap GiftBtn"), "RewardsCanvas"},
    {"level-exit-panel", 0, 14, CLOSE_ALL "10.5 key escape\n", "ShellCanvas/ExitPanel"},
    {"level-complete", 0, 24, OPEN("tap Pin1") "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n", "Canvas/Complete/NextBtn"},
    {"level-fail", 3, 24, OPEN("tap Pin2"), "Canvas/Fail"},
    {"chests", 0, 26, OPEN("tap Pin1") "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n22.5 tap ChestBtn\n", "RewardsCanvas/Chests/Page",
     "_keysCollected int 3"},
    {"chests-opened", 0, 31, OPEN("tap Pin1") "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n22.5 tap ChestBtn\n24 tap Chest1\n25 tap Chest2\n26 tap Chest3\n",
     "RewardsCanvas/Chests/Page/BackBtn", "_keysCollected int 3"},
    // The advertising test menu and its check page, as a developer opens them (--scene).
    {"ads-test-menu", 0, 3, "", "Canvas/WatchVideoBtn", nullptr, "AdsTestMenu"},
    {"ads-check", 0, 3, "1.0 tap AdsCheckButtonClickBtn\n", "Canvas/OpenAdInspectorBtn", nullptr, "AdsTestMenu"},
};
#undef OPEN
#undef CLOSE_ALL

const char* const kSizes[] = {"540x960", "720x1280", "1080x1920", "1280x720", "1920x1080"};

json DumpPage(const Page& page, const std::string& size, const std::string& assets = "", int level = 0) {
  pf::test::TempDir data("pinfish-screen");
  if (page.levelsDone > 0)
    pf::test::RunPinfish("settings set challangesDone int " + std::to_string(page.levelsDone) + " --data-dir " + data.str());
  if (page.setting) pf::test::RunPinfish(std::string("settings set ") + page.setting + " --data-dir " + data.str());
  pf::test::WriteFile(data.path() / "page.script", page.script);
  std::string args = (level > 0 ? "--level " + std::to_string(level) + " " : std::string()) +
                     (page.scene ? std::string("--scene ") + page.scene + " " : std::string()) + "--headless --quick-start --size " + size + " --seconds " + std::to_string(page.seconds) +
                     " --data-dir " + data.str() + " --script " + (data / "page.script") + " --screenshot " +
                     (data / "page.png") + " --dump-state " + (data / "page.json");
  if (!assets.empty()) setenv("PINFISH_ASSETS", assets.c_str(), 1);
  pf::test::RunResult r = pf::test::RunPinfish(args);
  if (!assets.empty()) unsetenv("PINFISH_ASSETS");
  if (r.code != 0) ADD_FAILURE() << page.name << " at " << size << ": pinfish exited " << r.code << "\n" << r.out;
  std::ifstream f(data / "page.json");
  json doc = json::parse(f, nullptr, false);
  if (doc.is_discarded() || !doc.contains("screen")) return json::object();
  return doc;
}

class ScreenCheck : public ::testing::TestWithParam<Page> {};

TEST_P(ScreenCheck, EveryControlReachableAndReadable) {
  const Page& page = GetParam();
  for (const char* size : kSizes) {
    json doc = DumpPage(page, size);
    ASSERT_TRUE(doc.contains("screen")) << page.name << " at " << size << ": no state dump";
    const json& drawn = doc["screen"]["drawn"];
    size_t first = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
      if (drawn[i].value("cover", false)) first = i + 1;
    bool shown = false;
    for (size_t i = first; i < drawn.size(); ++i) shown = shown || Under(drawn[i].value("path", ""), page.shows);
    EXPECT_TRUE(shown) << page.name << " at " << size << ": the script did not reach the page (" << page.shows << ")";
    for (const std::string& f : ScreenFaults(doc["screen"], doc.value("scene", "") + " " + page.name + " " + size))
      ADD_FAILURE() << f;
  }
}

// The judge sees a fault it is shown: a copy of the menu whose RATE button sits below its
// page, under the banner, fails with exactly one line, naming it.
TEST(ScreenCheckJudge, AControlUnderTheBannerFailsWithOneLine) {
  pf::test::TempDir copy("pinfish-screen-assets");
  fs::copy(fs::path(PINFISH_SOURCE_DIR) / "assets", copy.path(), fs::copy_options::recursive);
  fs::path scene = copy.path() / "scenes" / "MenuScene.json";
  std::ifstream in(scene);
  json doc = json::parse(in, nullptr, false);
  in.close();
  ASSERT_FALSE(doc.is_discarded());
  int moved = 0;
  std::function<void(json&)> move = [&](json& o) {
    if (o.is_object() && o.value("name", "") == "RateBtn" && o.contains("position")) {
      o["position"][1] = -690;
      ++moved;
    }
    if (o.is_object() || o.is_array())
      for (auto& child : o) move(child);
  };
  move(doc);
  ASSERT_EQ(moved, 1);
  pf::test::WriteFile(scene, doc.dump());
  const Page* menu = std::find_if(std::begin(kPages), std::end(kPages), [](const Page& p) { return std::string(p.name) == "menu"; });
  ASSERT_NE(menu, std::end(kPages));
  json shot = DumpPage(*menu, "720x1280", copy.str());
  ASSERT_TRUE(shot.contains("screen"));
  std::vector<std::string> faults = ScreenFaults(shot["screen"], "menu 720x1280");
  ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("RateBtn"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("HouseBanner"), std::string::npos) << faults[0];
}

// Every level as it starts: its heads-up display clear of its tanks, walls and water.
class LevelScreen : public ::testing::TestWithParam<int> {};

TEST_P(LevelScreen, HeadsUpDisplayKeepsOffTheLevel) {
  const Page start{"start", 0, 2.5, "", "Canvas/InGame"};
  for (const char* size : kSizes) {
    json doc = DumpPage(start, size, "", GetParam());
    ASSERT_TRUE(doc.contains("screen")) << "level " << GetParam() << " at " << size << ": no state dump";
    for (const std::string& f : ScreenFaults(doc["screen"], "level " + std::to_string(GetParam()) + " " + size))
      ADD_FAILURE() << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScreen, ::testing::ValuesIn(pf::test::ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

INSTANTIATE_TEST_SUITE_P(Pages, ScreenCheck, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& i) {
                           std::string n = i.param.name;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
