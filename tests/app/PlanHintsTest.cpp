// The HINT control on level 9 through the host: grade 1 rings the plan's first pin, grade 2 numbers
// every move with its wait, and playing the order and waits read back from the rings wins; grade 3
// plays the plan by itself to its win and hands the level back in play. A level without a plan
// shows no HINT, and a damaged plan file is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/level_plan.h"
#include "support/TestSupport.h"

namespace {

using nlohmann::json;

struct Ring {
  std::string n, wait, pin;  // pin: the collider the ring sits on, as drawn
};

json Dump(pf::test::TempDir& d, const std::string& name, const std::string& script, double seconds, int level = 9,
          const std::string& size = "720x1280") {
  pf::test::WriteFile(d.path() / (name + ".script"), script);
  auto r = pf::test::RunPinfish("--headless --level " + std::to_string(level) + " --size " + size + " --script " +
                                d / (name + ".script") + " --seconds " + std::to_string(seconds) + " --data-dir " +
                                d / name + " --dump-state " + d / (name + ".json"));
  EXPECT_EQ(r.code, 0) << r.out;
  return json::parse(pf::test::ReadFile(d.path() / (name + ".json")), nullptr, false);
}

// The rings shown, each with the pin whose collider holds its centre on the screen.
std::vector<Ring> RingsOf(const json& doc) {
  std::vector<Ring> out;
  for (const json& e : doc["statics"]["PlanHints.shown"]) {
    Ring r{e["n"], e["wait"], ""};
    const double x = e["x"], y = e["y"];
    for (const json& c : doc["screen"]["colliders"]) {
      const std::string name = c["name"];
      if (name.rfind("Pin", 0) != 0) continue;
      const double cx = c["x"], cy = c["y"], w = c["w"], h = c["h"];
      if (x >= cx && x <= cx + w && y >= cy && y <= cy + h) r.pin = name;
    }
    out.push_back(r);
  }
  return out;
}

pf::LevelPlan ShippedPlan(int level = 9) {
  pf::LevelPlan plan;
  std::string err;
  char name[48];
  std::snprintf(name, sizeof name, "/assets/plans/level_%03d.plans.json", level);
  EXPECT_TRUE(pf::ParseLevelPlan(pf::test::ReadFile(std::string(PINFISH_SOURCE_DIR) + name), level, plan, err)) << err;
  return plan;
}

// The first shipped level whose plan starts with a move of `kind` ("drag", "hose"); 0 if none.
int FirstLevelStartingWith(const std::string& kind) {
  for (int level : pf::test::ShippedLevels()) {
    char name[48];
    std::snprintf(name, sizeof name, "/assets/plans/level_%03d.plans.json", level);
    pf::LevelPlan plan;
    std::string err;
    if (pf::ParseLevelPlan(pf::test::ReadFile(std::string(PINFISH_SOURCE_DIR) + name), level, plan, err) &&
        plan.steps[0].kind == kind)
      return level;
  }
  return 0;
}

const char* const kSizes[] = {"720x1280", "1920x1080"};

const char* kTwoTaps = "1.2 tap HintBtn\n1.4 tap HintBtn\n";

TEST(PlanHints, GradeOneRingsThePlansFirstPinAndGradeTwoItsWholeOrder) {
  pf::test::TempDir d;
  const pf::LevelPlan plan = ShippedPlan();
  ASSERT_GE(plan.steps.size(), 2u);

  json none = Dump(d, "g0", "", 1.3);
  EXPECT_EQ(none["statics"]["PlanHints.grade"], 0);
  EXPECT_TRUE(none["statics"]["PlanHints.shown"].empty());

  json one = Dump(d, "g1", "1.2 tap HintBtn\n", 1.3);
  EXPECT_EQ(one["statics"]["PlanHints.grade"], 1);
  std::vector<Ring> first = RingsOf(one);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].pin, plan.steps[0].target);
  EXPECT_EQ(first[0].n, "1");

  json two = Dump(d, "g2", kTwoTaps, 1.5);
  EXPECT_EQ(two["statics"]["PlanHints.grade"], 2);
  std::vector<Ring> all = RingsOf(two);
  ASSERT_EQ(all.size(), plan.steps.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].n, std::to_string(i + 1));
    EXPECT_EQ(all[i].pin, plan.steps[i].target) << "ring " << i + 1;
    EXPECT_FALSE(all[i].wait.empty());
  }
  // The ring of a pin pulled goes; the others stay where they are.
  std::string pulled = kTwoTaps;
  pulled += "1.50 tap " + plan.steps[0].target + "\n";
  std::vector<Ring> left = RingsOf(Dump(d, "pulled", pulled, 1.7));
  ASSERT_EQ(left.size(), plan.steps.size() - 1);
  EXPECT_EQ(left[0].n, "2");
}

TEST(PlanHints, PlayingTheOrderAndWaitsGradeTwoShowsWins) {
  pf::test::TempDir d;
  std::vector<Ring> rings = RingsOf(Dump(d, "g2", kTwoTaps, 1.5));
  ASSERT_FALSE(rings.empty());
  // By hand: the first pin when play starts, each next one the ring's wait after the last.
  std::string script = kTwoTaps;
  double t = 1.5;
  for (size_t i = 0; i < rings.size(); ++i) {
    ASSERT_FALSE(rings[i].pin.empty()) << "ring " << i + 1 << " is on no pin";
    double wait = 0;
    if (i == 0) ASSERT_EQ(rings[i].wait, "first");
    else if (rings[i].wait == "when still") wait = 2.5;
    else ASSERT_EQ(std::sscanf(rings[i].wait.c_str(), "after %lf s", &wait), 1) << rings[i].wait;
    t += wait;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f tap %s\n", t, rings[i].pin.c_str());
    script += line;
  }
  pf::test::WriteFile(d.path() / "hand.script", script);
  auto r = pf::test::RunPinfish("--headless --level 9 --script " + d / "hand.script" + " --data-dir " + d / "hand");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("level 9: won"), std::string::npos) << script << r.out;
}

TEST(PlanHints, GradeThreePlaysThePlanToItsWinThenTheLevelIsBackInPlay) {
  pf::test::TempDir d;
  const std::string three = std::string(kTwoTaps) + "1.6 tap HintBtn\n";
  // While the plan plays the player has pulled nothing, yet the level is won.
  json watching = Dump(d, "ghost", three, 10.5);
  EXPECT_EQ(watching["statics"]["GameManager.verdict"], 1);
  // Afterwards: the moment of the tap, in play, the numbered rings shown.
  json back = Dump(d, "back", three, 13.0);
  EXPECT_EQ(back["statics"]["GameManager.verdict"], 0);
  EXPECT_EQ(back["statics"]["GameManager.gameActive"], true);
  EXPECT_EQ(back["statics"]["PlanHints.grade"], 3);
  EXPECT_EQ(RingsOf(back).size(), ShippedPlan().steps.size());
  // ... and the player then plays it (times count on from the moment handed back).
  pf::test::WriteFile(d.path() / "after.script", three + "2.0 tap Pin2\n4.0 tap Pin1\n");
  auto r = pf::test::RunPinfish("--headless --level 9 --script " + d / "after.script" + " --data-dir " + d / "after");
  EXPECT_NE(r.out.find("level 9: won"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("level 9: won"), r.out.rfind("level 9: won")) << "the watched win is not the player's: " << r.out;
}

TEST(PlanHints, WaitLabelsKeepClearOfEachOtherAtEverySize) {
  pf::test::TempDir d;
  for (const char* size : kSizes) {
    json doc = Dump(d, std::string("labels") + size, kTwoTaps, 1.5, 9, size);
    const double w = doc["screen"]["width"], h = doc["screen"]["height"];
    std::vector<std::vector<double>> boxes;
    for (const json& e : doc["statics"]["PlanHints.shown"]) {
      ASSERT_EQ(e["waitBox"].size(), 4u) << size;
      boxes.push_back(e["waitBox"].get<std::vector<double>>());
    }
    ASSERT_EQ(boxes.size(), ShippedPlan().steps.size()) << size;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const auto& a = boxes[i];
      EXPECT_TRUE(a[0] >= -0.5 && a[1] >= -0.5 && a[0] + a[2] <= w + 0.5 && a[1] + a[3] <= h + 0.5) << size << " label " << i + 1;
      for (size_t k = 0; k < i; ++k) {
        const auto& b = boxes[k];
        const bool apart = a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1];
        EXPECT_TRUE(apart) << size << ": the waits of rings " << k + 1 << " and " << i + 1 << " overlap";
      }
    }
  }
}

// A drag's (and a hose's) ring comes with an arrow from where the hand presses to where it lets
// go; at another screen size the ghost still drags what the plan drags, and wins.
TEST(PlanHints, AMoveOfTheHandGetsAnArrowAndItsGhostWinsAtEverySize) {
  pf::test::TempDir d;
  for (const char* kind : {"drag", "hose"}) {
    const int level = FirstLevelStartingWith(kind);
    if (level == 0) continue;  // no level ships such a plan now
    const pf::LevelPlan plan = ShippedPlan(level);
    double downX = 0, downY = 0, upX = 0, upY = 0;
    std::istringstream script(plan.script);
    for (std::string line; std::getline(script, line);) {
      double t = 0, x = 0, y = 0;
      char verb[16] = {};
      const int n = std::sscanf(line.c_str(), "%lf %15s %lf %lf", &t, verb, &x, &y);
      if (n == 4 && std::string(verb) == "down" && downX == 0) downX = x, downY = y;
      if (n == 4 && std::string(verb) == "drag") upX = x, upY = y;
      if (n >= 2 && std::string(verb) == "up") break;
    }
    // At the plan's own size the arrow runs from its press to its release; at another it is the
    // same arrow through the world: the same shape about the ring, to the world's scale.
    std::vector<double> ring720, from720, to720;
    for (const char* size : kSizes) {
      const std::string what = std::string(kind) + " level " + std::to_string(level) + " at " + size;
      json one = Dump(d, std::string(kind) + "arrow" + size, "1.2 tap HintBtn\n", 1.3, level, size);
      ASSERT_EQ(one["statics"]["PlanHints.shown"].size(), 1u) << what;
      const json& ring = one["statics"]["PlanHints.shown"][0];
      const json& arrow = ring["arrow"];
      ASSERT_GE(arrow.size(), 2u) << what;
      const std::vector<double> at{ring["x"], ring["y"]}, from = arrow.front(), to = arrow.back();
      if (ring720.empty()) {
        EXPECT_NEAR(from[0], downX, 1.0) << what;
        EXPECT_NEAR(from[1], downY, 1.0) << what;
        EXPECT_NEAR(to[0], upX, 1.0) << what;
        EXPECT_NEAR(to[1], upY, 1.0) << what;
        ring720 = at, from720 = from, to720 = to;
      } else {
        const double k = std::hypot(to[0] - from[0], to[1] - from[1]) /
                         std::hypot(to720[0] - from720[0], to720[1] - from720[1]);
        EXPECT_NEAR(from[0] - at[0], k * (from720[0] - ring720[0]), 3.0) << what;
        EXPECT_NEAR(from[1] - at[1], k * (from720[1] - ring720[1]), 3.0) << what;
        EXPECT_NEAR(to[0] - at[0], k * (to720[0] - ring720[0]), 3.0) << what;
        EXPECT_NEAR(to[1] - at[1], k * (to720[1] - ring720[1]), 3.0) << what;
      }
      // Grade 3 right away: the ghost plays the plan (its own drag included) to a win.
      json ghost = Dump(d, std::string(kind) + "ghost" + size, "1.2 tap HintBtn\n1.4 tap HintBtn\n1.6 tap HintBtn\n",
                        1.7 + plan.endTime + 4.0, level, size);
      EXPECT_EQ(ghost["statics"]["GameManager.verdict"], 1) << what << ": the ghost did not win";
    }
  }
}

TEST(PlanHints, ALevelWithoutAPlanOrWithADamagedOneShowsNoHint) {
  // The shipped assets, but level 9's plan missing, then damaged.
  pf::test::TempDir d;
  namespace fs = std::filesystem;
  const fs::path src = fs::path(PINFISH_SOURCE_DIR) / "assets";
  const fs::path assets = d.path() / "assets";
  fs::create_directories(assets / "plans");
  for (const auto& e : fs::directory_iterator(src))
    if (e.path().filename() != "plans") fs::create_directory_symlink(e.path(), assets / e.path().filename());
  const std::pair<const char*, std::string> cases[] = {{"missing", ""}, {"damaged", "{\"level\": 9, \"mostForg"}};
  for (const auto& [what, text] : cases) {
    fs::remove(assets / "plans" / "level_009.plans.json");
    if (!text.empty()) pf::test::WriteFile(assets / "plans" / "level_009.plans.json", text);
    const std::string dir = d / what;
    setenv("PINFISH_ASSETS", assets.c_str(), 1);
    auto r = pf::test::RunPinfish("--headless --level 9 --seconds 1.3 --data-dir " + dir + " --dump-state " + dir + ".json");
    unsetenv("PINFISH_ASSETS");
    ASSERT_EQ(r.code, 0) << what;
    json doc = json::parse(pf::test::ReadFile(dir + ".json"));
    bool rewind = false;
    for (const json& b : doc["screen"]["buttons"]) {
      EXPECT_NE(b["name"], "HintBtn") << what;
      rewind = rewind || b["name"] == "RewindBtn";
    }
    EXPECT_TRUE(rewind) << "the level scene is up";
  }
}

TEST(PlanHints, ADamagedPlanIsRefused) {
  const std::string good = pf::test::ReadFile(std::string(PINFISH_SOURCE_DIR) + "/assets/plans/level_009.plans.json");
  json lost = json::parse(good);
  lost["mostForgiving"]["outcome"] = "lost";
  json noSteps = json::parse(good);
  noSteps["mostForgiving"]["steps"] = json::array();
  json badWait = json::parse(good);
  badWait["mostForgiving"]["steps"][1]["wait"] = "soon";
  json backwards = json::parse(good);
  backwards["mostForgiving"]["steps"][1]["time"] = 0.1;
  const std::pair<int, std::string> cases[] = {
      {9, good.substr(0, good.size() / 2)}, {8, good}, {9, "[]"}, {9, lost.dump()},
      {9, noSteps.dump()}, {9, badWait.dump()}, {9, backwards.dump()},
  };
  for (const auto& [level, text] : cases) {
    pf::LevelPlan plan;
    std::string err;
    EXPECT_FALSE(pf::ParseLevelPlan(text, level, plan, err)) << text.substr(0, 200);
    EXPECT_FALSE(err.empty());
  }
  pf::LevelPlan plan;
  std::string err;
  EXPECT_TRUE(pf::ParseLevelPlan(good, 9, plan, err)) << err;
}

}  // namespace
