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
#include <sstream>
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

// What the top bar's corners are for: the level's pause, sound and gift buttons, its clock and
// keys, the settings button and the balance of a page, and what they hold.
bool TopBarOwn(const std::string& path) {
  for (const char* own : {"PauseBtn", "SoundOnBtn", "SoundOffBtn", "GiftBtn", "Clock", "Keys", "SettingsBtn", "Coins",
                          "CoinCounter"}) {
    const std::string seg = std::string("/") + own;
    for (size_t at = path.find(seg); at != std::string::npos; at = path.find(seg, at + 1))
      if (at + seg.size() == path.size() || path[at + seg.size()] == '/') return true;
  }
  return false;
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

  // The top bar's corners hold the bar's own controls only. The level's art keeps out of them
  // (when no page covers the level); on a page, the rows of a corner the bar uses (from the
  // top down to its lowest control there) hold nothing else.
  if (screen.contains("safeArea") && screen["safeArea"].contains("topCorners")) {
    const char* side[] = {"left", "right"};
    for (int k = 0; k < 2; ++k) {
      Box corner = BoxOf(screen["safeArea"]["topCorners"][k]);
      auto cuts = [](const Box& a, const Box& b) {
        Box cut = Intersection(a, b);
        return cut.w > 2 && cut.h > 2;
      };
      auto in = [&](const Box& b) { return cuts(b, corner); };
      double barBottom = -1;
      for (size_t i = first; i < drawn.size(); ++i)
        if (TopBarOwn(drawn[i].value("path", "")) && in(BoxOf(drawn[i])))
          barBottom = std::max(barBottom, BoxOf(drawn[i]).y + BoxOf(drawn[i]).h);
      const bool barShown = barBottom > 0;
      const Box used{corner.x, corner.y, corner.w, std::min(corner.h, barBottom - corner.y)};
      for (const json& c : screen["colliders"])
        if (first == 0 && !c.value("trigger", false) && in(BoxOf(c)))
          fault("the level's " + c.value("path", "") + " reaches into the top bar's " + side[k] + " corner");
      std::vector<std::string> named;
      auto once = [&](const std::string& p, const std::string& s) {
        if (std::find(named.begin(), named.end(), p) != named.end() || inFailed(p)) return;
        named.push_back(p);
        faultAt(p, s);
      };
      if (!barShown) continue;
      for (const json& b : screen["buttons"]) {
        const std::string p = b.value("path", "");
        if (b.value("interactable", true) && live(p) && !TopBarOwn(p) && cuts(BoxOf(b), used))
          once(p, "control " + p + " lies in the top bar's " + side[k] + " corner");
      }
      for (size_t i = first; i < drawn.size(); ++i) {
        const json& t = drawn[i];
        const std::string p = t.value("path", "");
        if (t.value("kind", "") == "text" && !TopBarOwn(p) && cuts(Ink(t), used))
          once(p, "text \"" + t.value("text", "") + "\" (" + p + ") lies in the top bar's " + side[k] + " corner");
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
  const char* script;  // "SOLVE@T" stands for the solution of the level played, T seconds later
  const char* shows;  // a path the page draws on top: proof that the script reached it
  const char* setting = nullptr;  // "KEY TYPE VALUE; ..." stored first (e.g. the keys a player holds)
  const char* scene = nullptr;    // a scene started on its own (the developer scenes), not the start-up
  bool calm = false;  // the clock at kCalmClock: the seven-day reward and offline coins not due
  int playLevel = 0;              // > 0: start in that level at once (--level)
};

// A fixed wall clock and the stamps that go with it: the seven-day reward claimed an hour ago,
// the player last seen just now (stamps are 100 ns ticks since year 1, local-marked).
constexpr const char* kCalmClock = "2027-01-01T09:00:00Z";
#define CALM_STAMPS "DailyGiftLastTime string -8584028164854775808;OfflineEarningsLastTime string -8584028128854775808"
#define AWAY_3H "DailyGiftLastTime string -8584028164854775808;OfflineEarningsLastTime string -8584028236854775808"

// Script times count from the scene's start. The start-up adverts and the seven-day reward
// (where the pop-up arbiter shows them) are closed as a player closes them (a tap on an absent control does nothing), a page is
// opened at 10.5 s, and the advert a button may bring is closed once it can be.
#define CLOSE_ALL "5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n"
#define OPEN(what) CLOSE_ALL "10.5 " what "\n14.5 tap Close\n"
// Level 10 won and NEXT: level 11 is the bonus round against the clock, won too; its page is
// up 4.5 s after the last pull, FISH PROGRESS opens the store view 2.5 s later.
double bonusEnd = 0, bonusScene = 0;
const std::string kBonus = pf::test::BonusRoundScript(&bonusEnd, &bonusScene);
const std::string kStoreView = kBonus + std::to_string(bonusEnd + 8) + " tap StoreBtn\n";
// A returning player's menu: its adverts closed, PLAY, then the level's solution.
#define PLAY_AND_SOLVE CLOSE_ALL "10.5 tap PlayBtn\n10.5 scene\nSOLVE@1.5\n"
// Levels 1 to 5 open straight in the level scene: its start advert closed, then the solution;
// the rate pop-up that one level end brings is closed after it.
#define SOLVE_IN_LEVEL "0.1 scene\n8 tap Close\nSOLVE@10.5\n19 tap CloseBtn\n"
// On from a won level to the next (the menu already open to the player): the advert a win may
// bring closed, then NEXT (or BOSS, when the boss comes next).
#define ON_TO_NEXT \
  "18 tap Close\n21 tap Close\n24 tap Close\n27 tap Close\n30 tap Close\n31 tap CloseBtn\n33 tap NextBtn\n33 tap BossBtn\n33 scene\n"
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
    {"level-complete-home", 0, 24, OPEN("tap Pin1") "16.5 tap ClaimBtn\n18.5 tap CloseBtn\n", "Canvas/Complete/MenuBtn",
     "MenuActivated int 1"},
    {"gift-box", 3, 30, SOLVE_IN_LEVEL, "OffersCanvas/GiftBox/Page", CALM_STAMPS, nullptr, true},
    {"coins-added", 3, 50, SOLVE_IN_LEVEL "29 tap ContinueBtn\n46 tap Close\n", "OffersCanvas/CoinsAdded/Page", CALM_STAMPS, nullptr, true},
    {"watch-to-unlock", 6, 34, PLAY_AND_SOLVE, "OffersCanvas/WatchToUnlock/Page", CALM_STAMPS, nullptr, true},
    {"share", 8, 30, PLAY_AND_SOLVE, "ShellCanvas/SharePage", CALM_STAMPS, nullptr, true},
    {"offline-earnings", 3, 14, "0.1 scene\n8 tap Close\n", "RewardsCanvas/OfflineEarnings/Page", AWAY_3H, nullptr, true},
    // The menu advert shows when nothing came before it: a player in the first minutes of
    // play gets no start advert.
    {"menu-advert", 8, 12, "", "CrossPromoCanvas/MenuAd/Page", CALM_STAMPS ";NewPlayer int 1", nullptr, true},
    // The fish meter fills over five won levels: levels 20 to 24.
    {"fish-unlock", 20, 240,
     PLAY_AND_SOLVE ON_TO_NEXT "SOLVE+1@1.5\n" ON_TO_NEXT "SOLVE+2@1.5\n" ON_TO_NEXT "SOLVE+3@1.5\n" ON_TO_NEXT
     "SOLVE+4@1.5\n",
     "Canvas/Page6/Panel", CALM_STAMPS ";MenuActivated int 1", nullptr, true},
    // The advertising test menu and its check page, as a developer opens them (--scene).
    {"ads-test-menu", 0, 3, "", "Canvas/WatchVideoBtn", nullptr, "AdsTestMenu"},
    {"ads-check", 0, 3, "1.0 tap AdsCheckButtonClickBtn\n", "Canvas/OpenAdInspectorBtn", nullptr, "AdsTestMenu"},
    {"bonus-complete", 0, bonusScene + bonusEnd + 6.5, kBonus.c_str(), "Canvas/Page5/NextBtn", nullptr, nullptr, false, 10},
    {"store-view", 0, bonusScene + bonusEnd + 10.5, kStoreView.c_str(), "Canvas/Page6/Panel/BackBtn", nullptr, nullptr, false, 10},
};
#undef ON_TO_NEXT
#undef SOLVE_IN_LEVEL
#undef PLAY_AND_SOLVE
#undef AWAY_3H
#undef CALM_STAMPS
#undef OPEN
#undef CLOSE_ALL

const char* const kSizes[] = {"540x960", "720x1280", "1080x1920", "1280x720", "1920x1080"};

// The page's script with each "SOLVE@T" (or "SOLVE+K@T") replaced by the shipped solution of
// the level played (or of the K-th level after it), each step T seconds later: the levels' own
// moves, whatever they are.
std::string PageScript(const Page& page) {
  std::string script = page.script;
  for (size_t at = script.find("SOLVE"); at != std::string::npos; at = script.find("SOLVE", at)) {
    size_t end = script.find('\n', at), sign = script.find('@', at);
    const int level = std::max(page.levelsDone, 1) + (script[at + 5] == '+' ? std::atoi(script.c_str() + at + 6) : 0);
    const double shift = std::atof(script.substr(sign + 1, end - sign - 1).c_str());
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.solution", level);
    std::istringstream in(pf::test::ReadFile(fs::path(PINFISH_SOURCE_DIR) / "assets" / "levels" / name));
    std::string moves;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      double t = 0;
      std::string rest;
      if (line.empty() || line[0] == '#' || !(words >> t)) continue;
      std::getline(words, rest);
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%.3f", t + shift);
      moves += stamp + rest + "\n";
    }
    script.replace(at, end - at + 1, moves);
    at += moves.size();
  }
  return script;
}

json DumpPage(const Page& page, const std::string& size, const std::string& assets = "", int level = 0) {
  pf::test::TempDir data("pinfish-screen");
  if (page.levelsDone > 0)
    pf::test::RunPinfish("settings set challangesDone int " + std::to_string(page.levelsDone) + " --data-dir " + data.str());
  if (page.setting) {
    std::istringstream all(page.setting);
    for (std::string one; std::getline(all, one, ';');)
      pf::test::RunPinfish("settings set " + one + " --data-dir " + data.str());
  }
  pf::test::WriteFile(data.path() / "page.script", PageScript(page));
  std::string args = (level > 0 ? "--level " + std::to_string(level) + " " : std::string()) +
                     (page.calm ? std::string("--clock ") + kCalmClock + " " : std::string()) +
                     (page.scene ? std::string("--scene ") + page.scene + " " : std::string()) +
                     "--headless --quick-start --size " + size + " --seconds " + std::to_string(page.seconds) +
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
    json doc = DumpPage(page, size, "", page.playLevel);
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

// The corners of the top bar are kept by rule: a stray text in the menu's settings corner, and
// a wall of the level in the corner by its gift button, each fail with one line naming the corner.
TEST(ScreenCheckJudge, SomethingInATopBarCornerFailsWithOneLine) {
  struct Case {
    const char* page;
    const char* list;  // where the stray goes
    json stray;
  };
  for (const Case& c : {Case{"menu", "drawn", {{"path", "Canvas/MenuPage/Stray"}, {"kind", "text"}, {"text", "STRAY"}}},
                        Case{"level-in-game", "colliders", {{"path", "Level/Stray"}, {"name", "Stray"}}}}) {
    SCOPED_TRACE(c.page);
    const Page* page =
        std::find_if(std::begin(kPages), std::end(kPages), [&](const Page& p) { return std::string(p.name) == c.page; });
    ASSERT_NE(page, std::end(kPages));
    json shot = DumpPage(*page, "720x1280");
    ASSERT_TRUE(shot.contains("screen"));
    json& screen = shot["screen"];
    ASSERT_TRUE(ScreenFaults(screen, c.page).empty());
    // The corner's very top left: clear of the bar's own controls, inside the rows they use.
    const json& corner = screen["safeArea"]["topCorners"][0];
    json stray = c.stray;
    stray["x"] = corner["x"].get<double>();
    stray["y"] = corner["y"].get<double>();
    stray["w"] = 6;
    stray["h"] = 12;
    screen[c.list].push_back(stray);
    std::vector<std::string> faults = ScreenFaults(screen, c.page);
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("Stray"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("top bar's left corner"), std::string::npos) << faults[0];
  }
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
