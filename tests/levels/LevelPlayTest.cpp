// The level check: every hand-built level played headless by the real executable.
// Its solution wins, also with every input 0.3 s late and with taps a few pixels
// off; its fail script loses; doing nothing for 30 s never wins; and it is a
// puzzle: pulling every pin at once and replaying the solution backwards do not
// both win. One test per level, so ctest spreads the levels over the cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Levels that need no order: one pin (1), and the bonus round (16) that races the clock.
const std::set<int> kNotAPuzzle = {1, 16};

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers every play costs about ten times more: that run keeps the
// plays that catch memory faults (solution, fail, idle) and leaves the timing and
// order variants, which only restate the same paths, to the plain build.
constexpr bool kHeavyVariants = false;
#else
constexpr bool kHeavyVariants = true;
#endif

fs::path LevelsDir() { return fs::path(PINFISH_SOURCE_DIR) / "assets" / "levels"; }

std::string LevelFile(int level, const char* ext) {
  char name[64];
  std::snprintf(name, sizeof name, "level_%03d.%s", level, ext);
  return (LevelsDir() / name).string();
}

// Runs one headless play; returns what it printed.
std::string Play(int level, const std::string& script, double seconds = -1) {
  pf::test::TempDir data("pinfish-level");
  std::string args = "--headless --level " + std::to_string(level) + " --data-dir " + data.str();
  if (!script.empty()) {
    pf::test::WriteFile(data.path() / "input.script", script);
    args += " --script " + data / "input.script";
  }
  if (seconds >= 0) args += " --seconds " + std::to_string(seconds);
  pf::test::RunResult r = pf::test::RunPinfish(args);
  if (r.code != 0) r.out += "\n(exit status " + std::to_string(r.code) + ")";
  return r.out;
}

bool Won(int level, const std::string& out) { return out.find("level " + std::to_string(level) + ": won") != std::string::npos; }
bool Lost(int level, const std::string& out) { return out.find("level " + std::to_string(level) + ": lost") != std::string::npos; }

// One input line of a script: its time, verb and the rest.
struct Step {
  double time;
  std::string verb;
  std::vector<std::string> args;
};

std::vector<Step> ReadScript(const std::string& path) {
  std::vector<Step> steps;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    Step s;
    if (!(ls >> s.time >> s.verb)) continue;
    for (std::string a; ls >> a;) s.args.push_back(a);
    steps.push_back(s);
  }
  return steps;
}

std::string Write(const std::vector<Step>& steps) {
  std::ostringstream o;
  for (const Step& s : steps) {
    o << s.time << ' ' << s.verb;
    for (const std::string& a : s.args) o << ' ' << a;
    o << '\n';
  }
  return o.str();
}

std::vector<Step> Delayed(std::vector<Step> steps, double by) {
  for (Step& s : steps) s.time += by;
  return steps;
}

// Taps land (dx, dy) pixels off the pin's centre, drags move by the same amount.
std::vector<Step> Offset(std::vector<Step> steps, int dx, int dy) {
  for (Step& s : steps) {
    if (s.verb == "tap") {
      s.args.resize(1);
      s.args.push_back(std::to_string(dx));
      s.args.push_back(std::to_string(dy));
    } else if ((s.verb == "down" || s.verb == "drag") && s.args.size() == 2) {
      s.args[0] = std::to_string(std::stoi(s.args[0]) + dx);
      s.args[1] = std::to_string(std::stoi(s.args[1]) + dy);
    }
  }
  return steps;
}

// Where each tap pin's ring sits from the centre of its bar, in pixels of the headless
// 720 x 1280 frame (64 per world unit, y down), read from the level file.
std::map<std::string, std::pair<double, double>> RingOffsets(const nlohmann::json& o) {
  std::map<std::string, std::pair<double, double>> out;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& g) {
    if (!g.is_object()) return;
    if (g.value("tag", "") == "Pin" && g.contains("components")) {
      for (const auto& c : g["components"]) {
        if (c.value("type", "") != "CircleCollider2D" || !c.contains("offset")) continue;
        double a = g.value("rotation", 0.0) * 3.14159265358979 / 180.0, ox = c["offset"][0].get<double>();
        out[g.value("name", "")] = {std::cos(a) * ox * 64, -std::sin(a) * ox * 64};
      }
    }
    if (g.contains("children"))
      for (const auto& ch : g["children"]) walk(ch);
  };
  walk(o);
  return out;
}

// Taps on a ringed pin land (dx, dy) pixels off its ring's centre; other steps stay.
std::vector<Step> OffRing(std::vector<Step> steps, const std::map<std::string, std::pair<double, double>>& rings, int dx,
                          int dy) {
  for (Step& s : steps) {
    if (s.verb != "tap" || s.args.empty()) continue;
    auto it = rings.find(s.args[0]);
    if (it == rings.end()) continue;
    s.args.resize(1);
    s.args.push_back(std::to_string(static_cast<int>(std::lround(it->second.first + dx))));
    s.args.push_back(std::to_string(static_cast<int>(std::lround(it->second.second + dy))));
  }
  return steps;
}

// The first action as early as the level's first second allows.
std::vector<Step> FirstAtOneSecond(std::vector<Step> steps) {
  if (!steps.empty() && steps.front().verb == "tap") steps.front().time = 1.0;
  return steps;
}

// The player's actions: a tap, or a whole press-drag-release gesture.
std::vector<std::vector<Step>> Actions(const std::vector<Step>& steps) {
  std::vector<std::vector<Step>> out;
  bool inGesture = false;
  for (const Step& s : steps) {
    if (!inGesture) out.push_back({});
    out.back().push_back(s);
    if (s.verb == "down") inGesture = true;
    if (s.verb == "up") inGesture = false;
  }
  return out;
}

// The solution's actions backwards, each at the time its mirror had.
std::vector<Step> Reversed(const std::vector<Step>& steps) {
  auto acts = Actions(steps);
  std::vector<Step> out;
  for (size_t i = 0; i < acts.size(); ++i) {
    auto& act = acts[acts.size() - 1 - i];
    double shift = acts[i].front().time - act.front().time;
    for (Step s : act) {
      s.time += shift;
      out.push_back(s);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
  return out;
}

// Every pin a tap moves, read from the level file.
void CollectTapPins(const nlohmann::json& o, std::vector<std::string>& out) {
  if (!o.is_object()) return;
  if (o.value("tag", "") == "Pin" && o.contains("components")) {
    for (const auto& c : o["components"]) {
      std::string type = c.value("type", "");
      bool tap = (type == "PinPuller" && c.value("_pinType", 0) == 0 && !c.value("isPinFreezed", false)) ||
                 type == "PinPullerType2" || type == "PinPathMover";
      if (tap) {
        out.push_back(o.value("name", ""));
        break;
      }
    }
  }
  if (o.contains("children"))
    for (const auto& ch : o["children"]) CollectTapPins(ch, out);
}

std::vector<Step> AllPinsAtOnce(int level) {
  std::ifstream f(LevelFile(level, "json"));
  nlohmann::json doc = nlohmann::json::parse(f, nullptr, false);
  std::vector<std::string> pins;
  CollectTapPins(doc, pins);
  std::vector<Step> out;
  // One frame apart: a script holds one release at a time.
  for (size_t i = 0; i < pins.size(); ++i) out.push_back({1.5 + 0.05 * static_cast<double>(i), "tap", {pins[i]}});
  return out;
}

bool IsPipeLevel(int level) {
  std::ifstream f(LevelFile(level, "json"));
  std::stringstream text;
  text << f.rdbuf();
  return text.str().find("\"PipeConnector\"") != std::string::npos;
}

class LevelCheck : public ::testing::TestWithParam<int> {};

TEST_P(LevelCheck, Plays) {
  const int n = GetParam();
  const std::vector<Step> solution = ReadScript(LevelFile(n, "solution"));
  ASSERT_FALSE(solution.empty()) << "level " << n << " has an empty solution";

  std::string out = Play(n, Write(solution));
  EXPECT_TRUE(Won(n, out)) << "solution\n" << out;

  if (fs::exists(LevelFile(n, "fail"))) {
    out = Play(n, Write(ReadScript(LevelFile(n, "fail"))));
    // A pipe level cannot be lost: its fail script is a wrong curve that never wins.
    if (IsPipeLevel(n)) EXPECT_FALSE(Won(n, out)) << "fail script\n" << out;
    else EXPECT_TRUE(Lost(n, out)) << "fail script\n" << out;
  }

  out = Play(n, "", 30);
  EXPECT_FALSE(Won(n, out)) << "no input\n" << out;

  if (!kHeavyVariants) return;
  out = Play(n, Write(Delayed(solution, 0.3)));
  EXPECT_TRUE(Won(n, out)) << "solution 0.3 s late\n" << out;
  out = Play(n, Write(Offset(solution, 5, -4)));
  EXPECT_TRUE(Won(n, out)) << "taps 5 px right, 4 px up\n" << out;
  out = Play(n, Write(Offset(solution, -4, 5)));
  EXPECT_TRUE(Won(n, out)) << "taps 4 px left, 5 px down\n" << out;

  // A finger, not a pointer: well off the bar, well off the ring, and before play begins.
  for (int d : {16, -16}) {
    out = Play(n, Write(Offset(solution, d, d)));
    EXPECT_TRUE(Won(n, out)) << "taps " << d << " px off the bar both ways\n" << out;
  }
  std::ifstream levelFile(LevelFile(n, "json"));
  const auto rings = RingOffsets(nlohmann::json::parse(levelFile, nullptr, false));
  for (auto [dx, dy] : {std::pair{0, 30}, std::pair{0, -30}, std::pair{30, 0}}) {
    out = Play(n, Write(OffRing(solution, rings, dx, dy)));
    EXPECT_TRUE(Won(n, out)) << "taps (" << dx << ", " << dy << ") px off the ring\n" << out;
  }
  out = Play(n, Write(FirstAtOneSecond(solution)));
  EXPECT_TRUE(Won(n, out)) << "first tap at 1.0 s\n" << out;

  if (kNotAPuzzle.count(n)) return;
  std::string all = Play(n, Write(AllPinsAtOnce(n)), 30);
  std::string rev = Play(n, Write(Reversed(solution)), 30);
  EXPECT_FALSE(Won(n, all) && Won(n, rev)) << "level " << n << " is won both by every pin at once and by the reverse order";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelCheck, ::testing::ValuesIn(pf::test::ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelCheck);

}  // namespace
