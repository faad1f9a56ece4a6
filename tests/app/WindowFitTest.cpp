// The window under a real X server (Xvfb) with real mouse and key events (xdotool): the
// first run's switch to full screen covers the display with the whole picture and its
// buttons answer clicks; F11 toggles; a resized window keeps picture and clicks in step;
// the window's size and full-screen state come back after a restart. Skipped where Xvfb or
// xdotool is missing (scripts/install-deps.sh installs both).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

using nlohmann::json;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The centre of a control (its path, or the first under it) in a headless frame of w x h at
// `seconds` (the same layout code), reached with `args` (and a script) as the window is.
bool ControlCentre(const std::string& path, int w, int h, double seconds, int& x, int& y,
                   const std::string& args = "", const std::string& script = "", int levelsDone = 0) {
  pf::test::TempDir data("pinfish-fit-headless");
  if (levelsDone > 0)
    pf::test::RunPinfish("settings set challangesDone int " + std::to_string(levelsDone) + " --data-dir " + data.str());
  pf::test::WriteFile(data.path() / "s.txt", script);
  pf::test::RunPinfish("--headless " + args + " --script " + (data / "s.txt") + " --size " + std::to_string(w) + "x" +
                       std::to_string(h) + " --seconds " + std::to_string(seconds) + " --data-dir " + data.str() +
                       " --dump-state " + (data / "d.json"));
  std::ifstream f(data / "d.json");
  json d = json::parse(f, nullptr, false);
  if (d.is_discarded()) return false;
  for (const json& b : d["screen"]["buttons"])
    if (b.value("path", "").rfind(path, 0) == 0) {
      x = static_cast<int>(b.value("x", 0.0) + b.value("w", 0.0) / 2);
      y = static_cast<int>(b.value("y", 0.0) + b.value("h", 0.0) / 2);
      return true;
    }
  return false;
}

// Runs `body` (shell, with $PINFISH and $DATA set) on a fresh X server of 900 x 1500; with
// `wm` a window manager runs first. Returns what the script printed.
std::string OnXServer(const std::string& body, const std::string& data, bool wm, const std::string& screen = "900x1500") {
  pf::test::TempDir dir("pinfish-fit");
  std::string script = "set -u\nexport PINFISH=" + std::string(PINFISH_BINARY) + " DATA=" + data +
                       "\nunset SDL_VIDEODRIVER\nexport SDL_AUDIODRIVER=dummy\n";
  if (wm) script += "openbox >/dev/null 2>&1 &\nWM=$!\nsleep 1\n";
  script += body;
  if (wm) script += "\nkill $WM 2>/dev/null\n";
  pf::test::WriteFile(dir.path() / "run.sh", script);
  std::string cmd = "xvfb-run -a -s '-screen 0 " + screen + "x24' bash " + (dir / "run.sh") + " 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// "NAME=VALUE" lines (xdotool getwindowgeometry --shell) after a marker line.
std::map<std::string, int> Geometry(const std::string& out, const std::string& marker) {
  std::map<std::string, int> g;
  size_t at = out.find(marker + "\n");
  if (at == std::string::npos) return g;
  std::istringstream in(out.substr(at + marker.size() + 1));
  for (std::string line; std::getline(in, line) && line.find('=') != std::string::npos;)
    g[line.substr(0, line.find('='))] = std::atoi(line.substr(line.find('=') + 1).c_str());
  return g;
}

class WindowFit : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    if (GetParam() && !Have("openbox")) GTEST_SKIP() << "needs openbox for the window-manager case";
  }
};

const char* const kWindow = "W=$(xdotool search --sync --name '^Pinfish$' | head -1)\n";
const char* const kGeometry = "xdotool getwindowgeometry --shell $W\n";

TEST_P(WindowFit, FirstRunFullScreenCoversTheDisplayAndAnswersClicksThenF11AndARestart) {
  int gx = 0, gy = 0;
  ASSERT_TRUE(ControlCentre("Canvas/InGame/PauseBtn", 900, 1500, 6, gx, gy));
  pf::test::TempDir data("pinfish-fit-data");
  std::string out = OnXServer(std::string("$PINFISH --data-dir $DATA --seconds 10 --dump-state $DATA/first.json > $DATA/log 2>&1 &\n"
                                          "P=$!\n") +
                                  kWindow + "sleep 5\necho FULL\n" + kGeometry +
                                  "xdotool mousemove --sync " + std::to_string(gx) + " " + std::to_string(gy) +
                                  " click 1\nsleep 1\nxdotool key --window $W F11\nsleep 1.5\necho WINDOWED\n" +
                                  kGeometry + "wait $P\n" +
                                  // A restart: the window as it was left, not full screen.
                                  "$PINFISH --data-dir $DATA --seconds 3 > $DATA/log2 2>&1 &\nP=$!\n" + kWindow +
                                  "sleep 2\necho RESTART\n" + kGeometry + "wait $P\n",
                              data.str(), GetParam());
  auto full = Geometry(out, "FULL");
  EXPECT_EQ(full["WIDTH"], 900) << out;
  EXPECT_EQ(full["HEIGHT"], 1500) << out;
  EXPECT_EQ(full["X"], 0) << out;
  EXPECT_EQ(full["Y"], 0) << out;
  std::ifstream f(data / "first.json");
  json d = json::parse(f, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << out;
  bool opened = false;
  for (const json& b : d["screen"]["buttons"]) opened = opened || b.value("path", "") == "Canvas/Pause/ResumeBtn";
  EXPECT_TRUE(opened) << "a click on pause at its centre in the full-screen window did not pause\n" << out;
  auto windowed = Geometry(out, "WINDOWED");
  EXPECT_EQ(windowed["WIDTH"], 540) << "F11 did not leave full screen\n" << out;
  EXPECT_EQ(windowed["HEIGHT"], 960) << out;
  EXPECT_EQ(d["screen"].value("width", 0), 540) << "the drawing surface did not follow the window";
  auto restart = Geometry(out, "RESTART");
  EXPECT_EQ(restart["WIDTH"], 540) << out;
  EXPECT_EQ(restart["HEIGHT"], 960) << out;
}

TEST_P(WindowFit, AResizedWindowKeepsClicksInStepAndComesBackAtItsSize) {
  int gx = 0, gy = 0;
  ASSERT_TRUE(ControlCentre("Canvas/InGame/PauseBtn", 800, 600, 6, gx, gy));
  pf::test::TempDir data("pinfish-fit-data");
  // Not the first run: no switch to full screen.
  pf::test::RunPinfish("settings set EnableFullScreen int 1 --data-dir " + data.str());
  std::string out = OnXServer(std::string("$PINFISH --data-dir $DATA --seconds 8 --dump-state $DATA/resized.json > $DATA/log 2>&1 &\n"
                                          "P=$!\n") +
                                  kWindow + "sleep 1.5\nxdotool windowsize --sync $W 800 600\nsleep 3.5\n" +
                                  "xdotool mousemove --window $W --sync " + std::to_string(gx) + " " + std::to_string(gy) +
                                  " click 1\nwait $P\n" + "$PINFISH --data-dir $DATA --seconds 3 > $DATA/log2 2>&1 &\nP=$!\n" +
                                  kWindow + "sleep 2\necho RESTART\n" + kGeometry + "wait $P\n",
                              data.str(), GetParam());
  std::ifstream f(data / "resized.json");
  json d = json::parse(f, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << out;
  EXPECT_EQ(d["screen"].value("width", 0), 800) << out;
  EXPECT_EQ(d["screen"].value("height", 0), 600) << out;
  bool opened = false;
  for (const json& b : d["screen"]["buttons"]) opened = opened || b.value("path", "") == "Canvas/Pause/ResumeBtn";
  EXPECT_TRUE(opened) << "a click at pause's dumped centre in the resized window did not pause\n" << out;
  auto restart = Geometry(out, "RESTART");
  EXPECT_EQ(restart["WIDTH"], 800) << out;
  EXPECT_EQ(restart["HEIGHT"], 600) << out;
}

// The menu of a returning player, its adverts closed, in a window of each shape: RATE and
// LIKE answer a real click at the centre the dump gives them, with the banner showing.
class MenuClicks : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  }
};

TEST_P(MenuClicks, RateAndLikeAnswerARealClickAtTheirCentre) {
  const auto [w, h] = GetParam();
  const std::string closeAll = "5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n";
  struct Target {
    const char* path;
    const char* proof;  // in the dump after the click
  };
  for (Target t : {Target{"Canvas/MenuPage/RateBtn", "ShellCanvas/RatePage/Panel/Star1"},
                   Target{"Canvas/MenuPage/SocialPanel/", "open https://"}}) {
    SCOPED_TRACE(t.path);
    int x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(t.path, w, h, 13, x, y, "--quick-start", closeAll, 8));
    pf::test::TempDir data("pinfish-fit-menu");
    pf::test::RunPinfish("settings set challangesDone int 8 --data-dir " + data.str());
    pf::test::RunPinfish("settings set EnableFullScreen int 1 --data-dir " + data.str());
    pf::test::WriteFile(data.path() / "s.txt", closeAll);
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string out = OnXServer("$PINFISH --quick-start --size " + size + " --script $DATA/s.txt --data-dir $DATA --seconds 18 "
                                "--dump-state $DATA/menu.json > $DATA/log 2>&1 &\nP=$!\n" + std::string(kWindow) +
                                    "sleep 15\nxdotool mousemove --window $W --sync " + std::to_string(x) + " " +
                                    std::to_string(y) + " click 1\nwait $P\n",
                                data.str(), false, "1940x1200");
    std::ifstream f(data / "menu.json");
    json d = json::parse(f, nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << out;
    EXPECT_EQ(d["screen"].value("width", 0), w);
    std::string dump = d.dump();
    EXPECT_NE(dump.find(t.proof), std::string::npos) << "a click at (" << x << ", " << y << ") in the " << size
                                                    << " window did not reach " << t.path << "\n" << out;
  }
}

// The chest page after its three chests are opened: BACK, right above the banner, answers a
// real click at its centre and the level-complete page is back.
TEST_P(MenuClicks, ChestPageBackAnswersARealClickAtItsCentre) {
  const auto [w, h] = GetParam();
  const std::string script =
      "5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n10.5 tap Pin1\n"
      "14.5 tap Close\n16.5 tap ClaimBtn\n18.5 tap CloseBtn\n22.5 tap ChestBtn\n24 tap Chest1\n25 tap Chest2\n26 tap Chest3\n";
  pf::test::TempDir data("pinfish-fit-chest");
  pf::test::RunPinfish("settings set _keysCollected int 3 --data-dir " + data.str());
  pf::test::RunPinfish("settings set EnableFullScreen int 1 --data-dir " + data.str());
  int x = 0, y = 0;
  {
    pf::test::TempDir probe("pinfish-fit-chest-probe");
    pf::test::RunPinfish("settings set _keysCollected int 3 --data-dir " + probe.str());
    pf::test::WriteFile(probe.path() / "s.txt", script);
    pf::test::RunPinfish("--headless --quick-start --script " + (probe / "s.txt") + " --size " + std::to_string(w) + "x" +
                         std::to_string(h) + " --seconds 32 --data-dir " + probe.str() + " --dump-state " + (probe / "d.json"));
    std::ifstream f(probe / "d.json");
    json d = json::parse(f, nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    bool found = false;
    for (const json& b : d["screen"]["buttons"])
      if (b.value("path", "") == "RewardsCanvas/Chests/Page/BackBtn") {
        x = static_cast<int>(b.value("x", 0.0) + b.value("w", 0.0) / 2);
        y = static_cast<int>(b.value("y", 0.0) + b.value("h", 0.0) / 2);
        found = true;
      }
    ASSERT_TRUE(found) << "the script did not reach the opened chests";
  }
  pf::test::WriteFile(data.path() / "s.txt", script);
  std::string size = std::to_string(w) + "x" + std::to_string(h);
  // The level scene loads about 2.5 s after the start; BACK is clicked about 33 s into it.
  std::string out = OnXServer("$PINFISH --quick-start --size " + size + " --script $DATA/s.txt --data-dir $DATA --seconds 41 "
                              "--dump-state $DATA/chest.json > $DATA/log 2>&1 &\nP=$!\n" + std::string(kWindow) +
                                  "sleep 36\nxdotool mousemove --window $W --sync " + std::to_string(x) + " " +
                                  std::to_string(y) + " click 1\nwait $P\n",
                              data.str(), false, "1940x1200");
  std::ifstream f(data / "chest.json");
  json d = json::parse(f, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << out;
  std::string dump = d["screen"]["buttons"].dump();
  EXPECT_EQ(dump.find("RewardsCanvas/Chests/Page/BackBtn"), std::string::npos)
      << "a click at BACK's centre (" << x << ", " << y << ") in the " << size << " window left the chests open\n" << out;
  EXPECT_NE(dump.find("Canvas/Complete/NextBtn"), std::string::npos) << out;
  std::ifstream log(data / "log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str().find("house ad clicked"), std::string::npos) << "the click reached the banner";
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuClicks, ::testing::Values(std::pair{540, 960}, std::pair{1920, 1080}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

INSTANTIATE_TEST_SUITE_P(Display, WindowFit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithWindowManager" : "NoWindowManager"; });

}  // namespace
