// The monkey run: random play scripts (taps, drags, named taps, the back key) over every level,
// played by the real executable. Under the sanitizer build any memory or undefined-behaviour
// fault ends the process with an error, so "exit 0 and no sanitizer line" is the whole check;
// the plain build checks that no script crashes or fails a load. Seeded: every run is the same.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using pf::test::RunPinfish;
using pf::test::RunResult;
using pf::test::Stderr;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kScriptsPerLevel = 1;  // each play costs ten times more under the sanitizers
#else
constexpr int kScriptsPerLevel = 2;
#endif
constexpr double kSeconds = 6.0;

std::string RandomScript(uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto px = [&](int size) { return static_cast<int>(uniform(0, size)); };
  std::string s = "# monkey seed " + std::to_string(seed) + "\n";
  char line[96];
  for (double t = uniform(0.2, 1.2); t < kSeconds - 0.5; t += uniform(0.05, 0.9)) {
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {  // a tap somewhere
        std::snprintf(line, sizeof line, "%.2f down %d %d\n%.2f up\n", t, px(720), px(1280), t + uniform(0.02, 0.3));
        t += 0.3;
        break;
      }
      case 3:
      case 4: {  // a drag
        std::snprintf(line, sizeof line, "%.2f down %d %d\n", t, px(720), px(1280));
        s += line;
        for (int i = 0; i < 3; ++i) {
          t += uniform(0.03, 0.15);
          std::snprintf(line, sizeof line, "%.2f drag %d %d\n", t, px(720), px(1280));
          s += line;
        }
        std::snprintf(line, sizeof line, "%.2f up\n", t + 0.05);
        t += 0.05;
        break;
      }
      case 5:
      case 6: std::snprintf(line, sizeof line, "%.2f tap Pin%d\n", t, 1 + static_cast<int>(rng() % 5)); break;
      default: std::snprintf(line, sizeof line, "%.2f key escape\n", t); break;
    }
    s += line;
  }
  return s;
}

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, RandomPlayNeverFaults) {
  const int level = GetParam();
  pf::test::TempDir tmp("pf-monkey");
  const fs::path dir = tmp.path();
  for (int k = 0; k < kScriptsPerLevel; ++k) {
    const uint32_t seed = static_cast<uint32_t>(level * 1000 + k);
    const fs::path script = dir / ("monkey" + std::to_string(k) + ".script");
    std::ofstream(script) << RandomScript(seed);
    RunResult r = RunPinfish("--headless --level " + std::to_string(level) + " --script " + script.string() + " --seconds " +
                 std::to_string(kSeconds) + " --seed " + std::to_string(seed) + " --data-dir " + (dir / "data").string(),
                               Stderr::Keep);
    EXPECT_EQ(r.code, 0) << "level " << level << " seed " << seed << "\n" << r.out.substr(0, 4000);
    EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out.substr(0, 4000);
    EXPECT_EQ(r.out.find("AddressSanitizer"), std::string::npos) << r.out.substr(0, 4000);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Monkey, ::testing::ValuesIn(pf::test::ShippedLevels()),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

}  // namespace
