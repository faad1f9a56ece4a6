// Keyboard play, headless through the real executable: a tap level, a drag level, a swing level
// and the level with all three kinds of pin are won with keys alone (tests/levels/keys/), and the
// focus ring shows only after a focus key, going away at the next press of the pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs the game's executable with a script of timed input and judges it by its exit code, its
// printed result and the state it dumps as JSON. The level tests read their scripts from the
// source tree, where level 1 uses level_001.keys; the focus tests write short scripts themselves.
// Each test or helper call makes its own temporary data directory, which keeps progress saved
// elsewhere out of the run.
std::string KeyScript(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%03d.keys", level);
  return (fs::path(PINFISH_SOURCE_DIR) / "tests" / "levels" / "keys" / name).string();
}

class KeyPlay : public ::testing::TestWithParam<int> {};

TEST_P(KeyPlay, WonWithKeysAlone) {
  const int level = GetParam();
  const std::string script = pf::test::ReadFile(KeyScript(level));
  // An empty script would pass the loop below without a single line being checked, so a missing
  // file has to stop the test here.
  ASSERT_FALSE(script.empty()) << KeyScript(level);
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string time, verb;
    words >> time >> verb;
    // Blank lines and lines starting with # are skipped. The empty check must come before the
    // first character is read.
    if (time.empty() || time[0] == '#') continue;
    // A pointer verb such as tap would let the level be won without the keyboard, so it fails the
    // test before the game is run.
    ASSERT_TRUE(verb == "key" || verb == "scene") << "a key script uses keys only: " << line;
  }
  pf::test::TempDir data("pinfish-keys");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level " + std::to_string(level) + " --script " +
                                               KeyScript(level) + " --data-dir " + data.str());
  EXPECT_EQ(r.code, 0);
  // The colon matters: "level 1: won" cannot be found in the line for level 12.
  EXPECT_NE(r.out.find("level " + std::to_string(level) + ": won"), std::string::npos) << r.out;
}

// 1 taps, 29 drags, 28 swings, 12 has a path mover, a swing pin and a drag pin, 13 a hose.
INSTANTIATE_TEST_SUITE_P(Levels, KeyPlay, ::testing::Values(1, 12, 13, 28, 29),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

// Plays a script on level 1 for the given time and returns the focus part of the state dumped at
// the end. A dump that cannot be parsed gives a null value instead of an exception.
nlohmann::json FocusAfter(const std::string& script, double seconds) {
  pf::test::TempDir data("pinfish-focus");
  pf::test::WriteFile(data.path() / "s.script", script);
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 1 --seconds " + std::to_string(seconds) +
                                               " --script " + (data / "s.script") + " --data-dir " + data.str() +
                                               " --dump-state " + (data / "s.json"));
  EXPECT_EQ(r.code, 0) << r.out;
  nlohmann::json d = nlohmann::json::parse(pf::test::ReadFile(data.path() / "s.json"), nullptr, false);
  return d.is_discarded() ? nlohmann::json() : d["focus"];
}

TEST(KeyFocusRing, ShowsAfterAFocusKeyAndHidesAtThePointer) {
  struct Case {
    const char* what;
    const char* script;
    bool visible;
    const char* focused;  // path suffix, or nullptr for "no matter"
  } cases[] = {
      {"nothing pressed", "", false, nullptr},
      {"a press of the pointer", "1.0 down 360 1200\n1.1 up\n", false, nullptr},
      {"the first Tab shows the first control", "1.0 key tab\n", true, "PauseBtn"},
      {"Shift+Tab starts from the last", "1.0 key backtab\n", true, "HintBtn"},
      {"Down moves to what is below", "1.0 key tab\n1.2 key down\n", true, "SoundOnBtn"},
      {"the pointer puts the ring away", "1.0 key tab\n1.2 key tab\n1.4 down 360 1200\n1.5 up\n", false, "GiftBtn"},
  };
  // The run ends at 1.8 seconds, after the last event at 1.5. In the last row two Tabs reach
  // GiftBtn; the press then hides the ring, but the focus stays there.
  for (const Case& c : cases) {
    nlohmann::json f = FocusAfter(c.script, 1.8);
    ASSERT_TRUE(f.is_object()) << c.what;
    EXPECT_EQ(f["visible"], c.visible) << c.what;
    if (c.focused) {
      ASSERT_TRUE(f["object"].is_string()) << c.what;
      std::string path = f["object"];
      // Only the end of the path is compared. The length is checked first, because the subtraction
      // is unsigned and would wrap on a shorter path.
      EXPECT_TRUE(path.size() >= std::strlen(c.focused) &&
                  path.compare(path.size() - std::strlen(c.focused), std::string::npos, c.focused) == 0)
          << c.what << ": " << path;
    }
  }
}

// P, R and N press what the pages' PAUSE, RETRY and NEXT do.
TEST(KeyFocusRing, ShortcutsPauseRetryAndGoOn) {
  nlohmann::json paused = FocusAfter("2.0 key p\n", 3.0);
  bool resume = false;
  // Comparing with 0 asks for paths that begin with the pause page, so controls elsewhere on the
  // canvas do not count.
  for (const auto& t : paused["targets"]) resume = resume || t.get<std::string>().find("Canvas/Pause/") == 0;
  EXPECT_TRUE(resume) << "P did not open the pause page: " << paused.dump();
  EXPECT_FALSE(paused["visible"]) << "a shortcut alone does not show the ring";

  pf::test::TempDir data("pinfish-focus");
  // The times drop from 2.0 to 1.5 because they start again after the scene line: the pin is
  // tapped 1.5 seconds into the reloaded level.
  pf::test::WriteFile(data.path() / "retry.script", "2.0 key r\n2.0 scene\n1.5 tap Pin1\n");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 1 --script " + (data / "retry.script") +
                                               " --data-dir " + data.str());
  EXPECT_NE(r.out.find("level 1: won"), std::string::npos) << "R did not reload the level in play: " << r.out;

  // The new lines are joined straight onto the stored script, which must therefore end with a line
  // break.
  std::string next = pf::test::ReadFile(KeyScript(1)) + "12.0 key n\n12.0 scene\n";
  nlohmann::json after = FocusAfter(next, 14.0);
  bool level2 = false;
  // The slash keeps Level2 from matching a longer number such as Level29.
  for (const auto& t : after["targets"]) level2 = level2 || t.get<std::string>().find("Level2/") != std::string::npos;
  EXPECT_TRUE(level2) << "N after the win did not open level 2: " << after.dump();
}

// Esc while a drag pin is held lets go of it and does not open the exit panel.
TEST(KeyFocusRing, EscapeLetsGoOfAHeldPinFirst) {
  pf::test::TempDir data("pinfish-focus");
  // Four Tabs bring the focus to the pin, Return takes hold of it and Escape comes while it is
  // held.
  pf::test::WriteFile(data.path() / "s.script",
                      "1.0 key tab\n1.1 key tab\n1.2 key tab\n1.3 key tab\n1.5 key return\n1.7 key escape\n");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 29 --seconds 2.5 --script " + (data / "s.script") +
                                               " --data-dir " + data.str() + " --dump-state " + (data / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json d = nlohmann::json::parse(pf::test::ReadFile(data.path() / "s.json"), nullptr, false);
  ASSERT_FALSE(d.is_discarded());
  // This also guards the script: if the Tab order changed, Return would press something else and
  // the missing exit panel would prove nothing.
  EXPECT_EQ(d["focus"]["object"], "Levels/Level29/Pin1");
  bool exitPanel = false;
  for (const auto& b : d["screen"]["buttons"])
    if (b["name"] == "YesBtn" || b["name"] == "NoBtn") exitPanel = true;
  EXPECT_FALSE(exitPanel) << "Esc opened the exit panel while the pin was held";
  // A second Esc is the back key again.
  pf::test::WriteFile(data.path() / "s.script",
                      "1.0 key tab\n1.1 key tab\n1.2 key tab\n1.3 key tab\n1.5 key return\n1.7 key escape\n"
                      "1.9 key escape\n");
  r = pf::test::RunPinfish("--headless --level 29 --seconds 2.5 --script " + (data / "s.script") + " --data-dir " +
                           data.str() + " --dump-state " + (data / "s.json"));
  // Both runs write to the same s.json, so a failed second run must stop here before the first
  // run's dump is read in its place.
  ASSERT_EQ(r.code, 0) << r.out;
  d = nlohmann::json::parse(pf::test::ReadFile(data.path() / "s.json"), nullptr, false);
  ASSERT_FALSE(d.is_discarded());
  // The flag is reused and must start from false for the second dump.
  exitPanel = false;
  for (const auto& b : d["screen"]["buttons"])
    if (b["name"] == "YesBtn" || b["name"] == "NoBtn") exitPanel = true;
  EXPECT_TRUE(exitPanel) << "the back key did not open the exit panel";
}

}  // namespace
