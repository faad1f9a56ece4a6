// The level quality check: what the solver found for every level against the rules of a fair
// puzzle. Each level is solved afresh (the shipped report must match the fresh one, so the hints
// read what the level really does), then: it can be won; it is not won with no input; pulling
// everything at once loses; after the tutorial block the first try loses and at most a quarter
// of the plans tried win; a pipe level is not won by a hose path through a rock. One line per
// broken rule, naming the level and the rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

enum class Rule { Solvable, NoInput, AllAtOnce, FirstTry, WinShare, PipeRock };

const char* RuleName(Rule r) {
  switch (r) {
    case Rule::Solvable: return "solvable";
    case Rule::NoInput: return "not won with no input";
    case Rule::AllAtOnce: return "all at once loses";
    case Rule::FirstTry: return "the first try loses";
    case Rule::WinShare: return "at most 25 % of plans win";
    case Rule::PipeRock: break;
  }
  return "no win through an IgnorePipe rock";
}

// Levels 1 to 5 teach the pins, with a hint on most of them.
constexpr int kTutorialBlock = 5;
constexpr double kMaxWinShare = 0.25;

// All at once may win where there is no order to find.
const std::map<int, const char*> kNoOrderToFind = {
    {1, "one pin: the first tutorial level"},
    {16, "bonus level"},
};

// The bonus round races the clock, not the order: any order wins by design and the first try's
// pace is quick enough. The boss the first pin sets creeping to the cave is the clock: plans
// whose second tank comes two seconds or more after the first lose.
const std::map<int, const char*> kBonusRace = {
    {16, "bonus round: any order wins; only the pace counts"},
};

// Weak, to be reworked: levels that break these rules today (none now). Solvable and not won with
// no input hold for every level, so they are never listed.
const std::map<int, std::set<Rule>> kWeakToBeReworked = {};

struct Finding {
  Rule rule;
  std::string detail;
};

// Every rule the report breaks, before any exception.
std::vector<Finding> Broken(int level, const json& report) {
  std::vector<Finding> out;
  const json& s = report.at("summary");
  const bool pipe = report.value("pipe", false);
  char share[64];
  std::snprintf(share, sizeof share, "%.1f %% of %d plans win", 100.0 * s.at("winFraction").get<double>(),
                s.at("plansTried").get<int>());
  if (!s.at("solvable").get<bool>()) out.push_back({Rule::Solvable, "no plan wins"});
  if (s.at("noInput") == "won") out.push_back({Rule::NoInput, "it wins with no input"});
  if (!pipe && s.at("allAtOnce") == "won") out.push_back({Rule::AllAtOnce, "every move at once wins"});
  if (level > kTutorialBlock && s.at("firstTry") == "won") out.push_back({Rule::FirstTry, "the first try wins"});
  if (level > kTutorialBlock && s.at("winFraction").get<double>() > kMaxWinShare) out.push_back({Rule::WinShare, share});
  if (pipe && s.at("winsThroughIgnorePipe").get<int>() > 0)
    out.push_back({Rule::PipeRock, std::to_string(s.at("winsThroughIgnorePipe").get<int>()) + " winning paths cross it"});
  return out;
}

// One line per rule broken and not excepted, and per exception no longer needed.
std::vector<std::string> Check(int level, const json& report, const std::map<int, std::set<Rule>>& weak) {
  std::vector<std::string> lines;
  const std::vector<Finding> found = Broken(level, report);
  const auto w = weak.find(level);
  auto excepted = [&](Rule r) {
    if (r == Rule::Solvable || r == Rule::NoInput) return false;  // these hold for every level
    if (r == Rule::AllAtOnce && kNoOrderToFind.count(level)) return true;
    if ((r == Rule::FirstTry || r == Rule::WinShare) && kBonusRace.count(level)) return true;
    return w != weak.end() && w->second.count(r) > 0;
  };
  for (const Finding& f : found)
    if (!excepted(f.rule)) lines.push_back("level " + std::to_string(level) + ": " + f.detail + " (rule: " + RuleName(f.rule) + ")");
  if (w != weak.end())
    for (Rule r : w->second) {
      if (r == Rule::Solvable || r == Rule::NoInput) {
        lines.push_back("level " + std::to_string(level) + ": \"" + RuleName(r) +
                        "\" holds for every level: take it off the weak list");
        continue;
      }
      bool still = false;
      for (const Finding& f : found) still = still || f.rule == r;
      if (!still)
        lines.push_back("level " + std::to_string(level) + ": keeps \"" + RuleName(r) +
                        "\" now: take it off the weak list");
    }
  return lines;
}

fs::path ReportFile(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "level_%03d.plans.json", level);
  return fs::path(PINFISH_SOURCE_DIR) / "assets" / "plans" / name;
}

json Summary(double share, int tried, const char* noInput, const char* firstTry, const char* allAtOnce,
             int throughRock = 0, bool pipe = false) {
  json r;
  r["pipe"] = pipe;
  r["summary"] = {{"winFraction", share},     {"plansTried", tried},   {"solvable", share > 0},
                  {"noInput", noInput},       {"firstTry", firstTry},  {"allAtOnce", allAtOnce},
                  {"winsThroughIgnorePipe", throughRock}};
  return r;
}

TEST(LevelQualityRules, EachBrokenRuleIsOneLineNamingTheLevelAndTheRule) {
  struct Case {
    int level;
    json report;
    std::map<int, std::set<Rule>> weak;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {25, Summary(0.1, 12, "no verdict", "lost", "lost"), {}, {}},
      {25, Summary(0.1, 12, "no verdict", "lost", "won"), {},
       {"level 25: every move at once wins (rule: all at once loses)"}},
      {25, Summary(0.583, 12, "no verdict", "won", "lost"), {},
       {"level 25: the first try wins (rule: the first try loses)",
        "level 25: 58.3 % of 12 plans win (rule: at most 25 % of plans win)"}},
      {3, Summary(0.5, 4, "no verdict", "won", "won"), {}, {"level 3: every move at once wins (rule: all at once loses)"}},
      {16, Summary(0.2, 50, "no verdict", "lost", "won"), {}, {}},  // a bonus level
      {16, Summary(0.727, 33, "lost", "won", "won"), {}, {}},        // the bonus race
      {15, Summary(0.727, 33, "lost", "won", "lost"), {},
       {"level 15: the first try wins (rule: the first try loses)",
        "level 15: 72.7 % of 33 plans win (rule: at most 25 % of plans win)"}},
      {30, Summary(0.0, 90, "won", "lost", "lost"), {{30, {Rule::Solvable, Rule::NoInput}}},
       {"level 30: no plan wins (rule: solvable)", "level 30: it wins with no input (rule: not won with no input)",
        "level 30: \"solvable\" holds for every level: take it off the weak list",
        "level 30: \"not won with no input\" holds for every level: take it off the weak list"}},
      {14, Summary(0.1, 21, "no verdict", "lost", "not played", 2, true), {},
       {"level 14: 2 winning paths cross it (rule: no win through an IgnorePipe rock)"}},
      {25, Summary(0.583, 12, "no verdict", "lost", "lost"), {{25, {Rule::WinShare}}}, {}},
      {25, Summary(0.2, 12, "no verdict", "lost", "lost"), {{25, {Rule::WinShare}}},
       {"level 25: keeps \"at most 25 % of plans win\" now: take it off the weak list"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.level, c.report, c.weak), c.lines) << c.report.dump();
  }
}

// Level 25 as it shipped before its rework (fixtures/level_025_before_rework.json), solved in a
// copy of the assets: the check names each rule it breaks, one line a rule.
TEST(LevelQualityCheck, TheLevelBeforeItsReworkFailsNamingEachRule) {
  pf::test::TempDir dir("pinfish-old-level");
  const fs::path src = fs::path(PINFISH_SOURCE_DIR) / "assets";
  const fs::path assets = dir.path() / "assets";
  fs::create_directories(assets / "levels");
  for (const auto& e : fs::directory_iterator(src))
    if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), assets / e.path().filename());
  for (const auto& e : fs::directory_iterator(src / "levels"))
    if (e.path().filename() != "level_025.json") fs::create_symlink(e.path(), assets / "levels" / e.path().filename());
  fs::copy_file(fs::path(PINFISH_SOURCE_DIR) / "tests" / "levels" / "fixtures" / "level_025_before_rework.json",
                assets / "levels" / "level_025.json");
  const fs::path report = dir.path() / "report.json";
  setenv("PINFISH_ASSETS", assets.c_str(), 1);
  pf::test::RunResult r = pf::test::RunPinfish("solve --level 25 --jobs 2 --report " + report.string());
  unsetenv("PINFISH_ASSETS");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<std::string> lines = Check(25, json::parse(pf::test::ReadFile(report)), {});
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "level 25: every move at once wins (rule: all at once loses)");
  EXPECT_EQ(lines[1], "level 25: the first try wins (rule: the first try loses)");
  EXPECT_EQ(lines[2].rfind("level 25: 58.3 % of 12 plans win (rule: at most 25 % of plans win)", 0), 0u) << lines[2];
}

class LevelQuality : public ::testing::TestWithParam<int> {};

TEST_P(LevelQuality, MeetsTheRules) {
  const int n = GetParam();
  const fs::path shipped = ReportFile(n);
  ASSERT_TRUE(fs::exists(shipped)) << "level " << n << " has no solver report: python3 tools/levels/solve_levels.py";
  json report = json::parse(pf::test::ReadFile(shipped), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << shipped << " is not JSON";
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizers a solve costs ten times more: the small levels are solved afresh,
  // the rest checked as shipped (the plain build solves them all).
  const bool fresh = report.at("summary").at("framesPlayed").get<long>() < 20000;
#else
  const bool fresh = true;
#endif
  if (fresh) {
    pf::test::TempDir dir("pinfish-solve");
    const fs::path mine = dir.path() / "report.json";
    pf::test::RunResult r =
        pf::test::RunPinfish("solve --level " + std::to_string(n) + " --jobs 2 --report " + mine.string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(pf::test::ReadFile(mine) == pf::test::ReadFile(shipped))
        << "level " << n << ": the shipped report is not what the level plays now: python3 tools/levels/solve_levels.py";
    report = json::parse(pf::test::ReadFile(mine));
  }
  for (const std::string& line : Check(n, report, kWeakToBeReworked)) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelQuality, ::testing::ValuesIn(pf::test::ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

}  // namespace
