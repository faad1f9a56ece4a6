// The window under a real X server (Xvfb) with real mouse and key events (xdotool): the
// first run's switch to full screen covers the display with the whole picture and its
// buttons answer clicks; F11 toggles; a resized window keeps picture and clicks in step;
// the window's size and full-screen state come back after a restart. Skipped where Xvfb or
// xdotool is missing (scripts/install-deps.sh installs both).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Shell helpers that wait on the dump a window rewrites each second ($DATA/live.json), so a
// loaded machine only makes a run slower, never wrong (no fixed sleeps):
//   centre PATH   prints "X Y", the centre of the first control under PATH once a tap there
//                 reaches it (nothing covers it) and its rect is the same in two successive
//                 dumps (tweens done), or TIMEOUT after about 90 s
//   size W H      returns once the dump's drawing surface is W x H, or prints TIMEOUT
//   shows TEXT    returns once the dump holds TEXT (prints SHOWN), or prints TIMEOUT
const char* const kPolling = R"(centre() {
  python3 - "$1" "$DATA/live.json" <<'PY'
import json, os, sys, time
path, dump = sys.argv[1], sys.argv[2]
last, stamp = None, None
for _ in range(900):
    try:
        st = os.stat(dump).st_mtime_ns
        if st != stamp:
            stamp = st
            d = json.load(open(dump))
            got = [b for b in d["screen"]["buttons"] if b["path"].startswith(path) and b.get("interactable", True)
                   and b.get("hit", "").startswith(b["path"])]
            r = (got[0]["x"], got[0]["y"], got[0]["w"], got[0]["h"]) if got else None
            if r is not None and r == last:
                print(int(r[0] + r[2] / 2), int(r[1] + r[3] / 2))
                sys.exit(0)
            last = r
    except (OSError, ValueError, KeyError):
        pass
    time.sleep(0.1)
print("TIMEOUT", path)
sys.exit(1)
PY
}
size() {
  python3 - "$1" "$2" "$DATA/live.json" <<'PY'
import json, sys, time
w, h, dump = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
for _ in range(900):
    try:
        d = json.load(open(dump))
        if d["screen"]["width"] == w and d["screen"]["height"] == h:
            print("SIZE", w, h)
            sys.exit(0)
    except (OSError, ValueError, KeyError):
        pass
    time.sleep(0.1)
print("TIMEOUT size", w, h)
sys.exit(1)
PY
}
shows() {
  for _ in $(seq 900); do
    if grep -qF -- "$1" "$DATA/live.json" 2>/dev/null; then echo SHOWN; return 0; fi
    sleep 0.1
  done
  echo TIMEOUT "$1"
  return 1
}
)";

// Runs `body` (shell, with $PINFISH and $DATA set) on a fresh X server of 900 x 1500; with
// `wm` a window manager runs first. Returns what the script printed.
std::string OnXServer(const std::string& body, const std::string& data, bool wm, const std::string& screen = "900x1500") {
  pf::test::TempDir dir("pinfish-fit");
  std::string script = "set -u\nexport PINFISH=" + std::string(PINFISH_BINARY) + " DATA=" + data +
                       "\nunset SDL_VIDEODRIVER\nexport SDL_AUDIODRIVER=dummy\n" + kPolling;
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
// Ends a run started with setsid once what it had to show was seen (it saves nothing then).
const char* const kEnd = "kill -- -$P 2>/dev/null\nwait $P\n";

TEST_P(WindowFit, FirstRunFullScreenCoversTheDisplayAndAnswersClicksThenF11AndARestart) {
  pf::test::TempDir data("pinfish-fit-data");
  // Each step waits for the dump to show the last one's effect; --seconds only bounds the run.
  std::string out = OnXServer(std::string("$PINFISH --data-dir $DATA --seconds 15 --dump-state $DATA/live.json > $DATA/log 2>&1 &\n"
                                          "P=$!\n") +
                                  kWindow + "size 900 1500\necho FULL\n" + kGeometry +
                                  "XY=$(centre Canvas/InGame/PauseBtn)\necho \"AT $XY\"\n"
                                  "xdotool mousemove --sync $XY click 1\nshows Canvas/Pause/ResumeBtn\n"
                                  "xdotool key --window $W F11\nsize 540 960\necho WINDOWED\n" +
                                  kGeometry + "wait $P\ncp $DATA/live.json $DATA/first.json\nrm $DATA/live.json\n" +
                                  // A restart: the window as it was left, not full screen.
                                  "setsid $PINFISH --data-dir $DATA --seconds 20 --dump-state $DATA/live.json > $DATA/log2 2>&1 &\n"
                                  "P=$!\n" + kWindow + "size 540 960\necho RESTART\n" + kGeometry + kEnd,
                              data.str(), GetParam());
  auto full = Geometry(out, "FULL");
  EXPECT_EQ(full["WIDTH"], 900) << out;
  EXPECT_EQ(full["HEIGHT"], 1500) << out;
  EXPECT_EQ(full["X"], 0) << out;
  EXPECT_EQ(full["Y"], 0) << out;
  EXPECT_NE(out.find("SHOWN"), std::string::npos)
      << "a click on pause at its centre in the full-screen window did not pause\n" << out;
  std::ifstream f(data / "first.json");
  json d = json::parse(f, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << out;
  auto windowed = Geometry(out, "WINDOWED");
  EXPECT_EQ(windowed["WIDTH"], 540) << "F11 did not leave full screen\n" << out;
  EXPECT_EQ(windowed["HEIGHT"], 960) << out;
  EXPECT_EQ(d["screen"].value("width", 0), 540) << "the drawing surface did not follow the window";
  auto restart = Geometry(out, "RESTART");
  EXPECT_EQ(restart["WIDTH"], 540) << out;
  EXPECT_EQ(restart["HEIGHT"], 960) << out;
}

TEST_P(WindowFit, AResizedWindowKeepsClicksInStepAndComesBackAtItsSize) {
  pf::test::TempDir data("pinfish-fit-data");
  // Not the first run: no switch to full screen.
  pf::test::RunPinfish("settings set EnableFullScreen int 1 --data-dir " + data.str());
  std::string out = OnXServer(std::string("$PINFISH --data-dir $DATA --seconds 15 --dump-state $DATA/live.json > $DATA/log 2>&1 &\n"
                                          "P=$!\n") +
                                  kWindow + "size 540 960\nxdotool windowsize --sync $W 800 600\nsize 800 600\n" +
                                  "XY=$(centre Canvas/InGame/PauseBtn)\necho \"AT $XY\"\n"
                                  "xdotool mousemove --window $W --sync $XY click 1\nshows Canvas/Pause/ResumeBtn\n"
                                  "wait $P\nrm $DATA/live.json\n"
                                  "setsid $PINFISH --data-dir $DATA --seconds 20 --dump-state $DATA/live.json > $DATA/log2 2>&1 &\n"
                                  "P=$!\n" + kWindow + "size 800 600\necho RESTART\n" + kGeometry + kEnd,
                              data.str(), GetParam());
  EXPECT_NE(out.find("SIZE 800 600"), std::string::npos) << "the drawing surface did not follow the window\n" << out;
  EXPECT_NE(out.find("SHOWN"), std::string::npos)
      << "a click at pause's dumped centre in the resized window did not pause\n" << out;
  auto restart = Geometry(out, "RESTART");
  EXPECT_EQ(restart["WIDTH"], 800) << out;
  EXPECT_EQ(restart["HEIGHT"], 600) << out;
}

// Real clicks on controls near the banner and beside the more-games tile, in a window of each
// shape.
class MenuClicks : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  }
};

// One real click in a window of w x h: the game runs `script` on saves holding `settings`
// ("KEY int VALUE" each), the click lands at the centre of `target` once the dump shows it at
// rest, and the run passes when the dump then shows `proof`. Returns the shell's output and
// leaves the game's log in `log`.
std::string ClickWhenShown(int w, int h, const std::string& script, const std::vector<std::string>& settings,
                           const std::string& target, const std::string& proof, std::string& log,
                           const std::string& before = "", const std::string& game = "$PINFISH",
                           const std::string& first = "") {
  pf::test::TempDir data("pinfish-fit-click");
  for (const std::string& one : settings) pf::test::RunPinfish("settings set " + one + " --data-dir " + data.str());
  pf::test::RunPinfish("settings set EnableFullScreen int 1 --data-dir " + data.str());
  // The script ends with a tap on nothing, which the log names: the click waits for it, so no
  // scripted tap lands after the click (a scripted CloseBtn would close what it opened).
  const double last = script.empty() ? 0 : std::atof(script.substr(script.rfind('\n', script.size() - 2) + 1).c_str());
  pf::test::WriteFile(data.path() / "s.txt", script + std::to_string(last + 0.5) + " tap EndOfScript\n");
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::string out = OnXServer(before + "setsid " + game + " --quick-start --size " + size +
                                  " --script $DATA/s.txt --data-dir $DATA --seconds 150 --dump-state $DATA/live.json"
                                  " > $DATA/log 2>&1 &\nP=$!\n" + std::string(kWindow) +
                                  "for _ in $(seq 900); do grep -q 'no object \"EndOfScript\"' $DATA/log && break; "
                                  "sleep 0.1; done\n" +
                                  (first.empty() ? std::string() : "centre '" + first + "'\n") + "XY=$(centre '" + target +
                                  "')\necho \"AT $XY\"\n"
                                  "case $XY in TIMEOUT*) ;; *) xdotool mousemove --window $W --sync $XY click 1\n"
                                  "  shows '" + proof + "' ;; esac\n" + kEnd,
                              data.str(), false, "1940x1200");
  log = pf::test::ReadFile(data / "log");
  return out;
}

const char* const kCloseAll = "5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n";

// The menu of a returning player, its adverts closed, in a window of each shape: RATE and
// LIKE answer a real click at the centre the dump gives them, with the banner showing.
TEST_P(MenuClicks, RateAndLikeAnswerARealClickAtTheirCentre) {
  const auto [w, h] = GetParam();
  struct Target {
    const char* path;
    const char* proof;  // in the dump after the click
  };
  for (Target t : {Target{"Canvas/MenuPage/RateBtn", "ShellCanvas/RatePage/Panel/Star1"},
                   Target{"Canvas/MenuPage/SocialPanel/", "open https://"}}) {
    SCOPED_TRACE(t.path);
    std::string log;
    // Clicked once the menu's adverts are closed: nothing covers the control.
    std::string out = ClickWhenShown(w, h, kCloseAll, {"challangesDone int 8"}, t.path, t.proof, log);
    EXPECT_NE(out.find("SHOWN"), std::string::npos) << "a click at the centre of " << t.path << " in the " << w << "x"
                                                    << h << " window did not answer\n" << out;
  }
}

// The chest page after its three chests are opened: BACK, right above the banner, answers a
// real click at its centre and the level-complete page is back.
TEST_P(MenuClicks, ChestPageBackAnswersARealClickAtItsCentre) {
  const auto [w, h] = GetParam();
  const std::string script = std::string(kCloseAll) +
                             "10.5 tap Pin1\n14.5 tap Close\n16.5 tap ClaimBtn\n18.5 tap CloseBtn\n22.5 tap ChestBtn\n"
                             "24 tap Chest1\n25 tap Chest2\n26 tap Chest3\n";
  std::string log;
  std::string out = ClickWhenShown(w, h, script, {"_keysCollected int 3"}, "RewardsCanvas/Chests/Page/BackBtn",
                                   "\"path\": \"Canvas/Complete/NextBtn\"", log);
  EXPECT_NE(out.find("SHOWN"), std::string::npos)
      << "a click at BACK's centre in the " << w << "x" << h << " window left the chests open\n" << out;
  EXPECT_EQ(log.find("house ad clicked"), std::string::npos) << "the click reached the banner";
}

// HOME on the level-complete page (shown once the menu is open to the player) takes a real
// click at its centre to the menu, not to the banner below it.
TEST_P(MenuClicks, CompletePageHomeAnswersARealClickAtItsCentre) {
  const auto [w, h] = GetParam();
  const std::string script = std::string(kCloseAll) + "10.5 tap Pin1\n14.5 tap Close\n16.5 tap ClaimBtn\n18.5 tap CloseBtn\n";
  std::string log;
  std::string out = ClickWhenShown(w, h, script, {"MenuActivated int 1"}, "Canvas/Complete/MenuBtn",
                                   "\"scene\": \"MenuScene\"", log);
  EXPECT_NE(out.find("SHOWN"), std::string::npos)
      << "a click at HOME's centre in the " << w << "x" << h << " window did not reach the menu\n" << out;
  EXPECT_EQ(log.find("house ad clicked"), std::string::npos) << "the click reached the banner";
}

// With the configuration's more-games tile on (a picture served on 127.0.0.1), GIFT on the
// menu still answers a real click at its centre: the tile sits beside it, not over it.
TEST_P(MenuClicks, GiftAnswersARealClickWithTheMoreGamesTileOn) {
  const auto [w, h] = GetParam();
  pf::test::TempDir served("pinfish-fit-config");
  fs::copy_file(fs::path(PINFISH_SOURCE_DIR) / "assets" / "pictures" / "menu_ad.png", served.path() / "tile.png");
  std::string doc = pf::test::ReadFile(fs::path(PINFISH_SOURCE_DIR) / "docs" / "remote-config" / "com.pinfish.game.xml");
  const std::string off = "<moregames IsMgOn=\"0\"/>";
  ASSERT_NE(doc.find(off), std::string::npos);
  doc.replace(doc.find(off), off.size(),
              "<moregames IsMgOn=\"1\" mgImgLink1=\"http://127.0.0.1:PORT/tile.png\" mgLinkto1=\"https://tile.example/\"/>");
  pf::test::WriteFile(served.path() / "template.xml", doc);
  const std::string before =
      "export PINFISH_CONFIG_DIR=" + served.str() + " PINFISH_BIN=$PINFISH\n"
      "export PINFISH_CONFIG_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); "
      "print(s.getsockname()[1])')\n"
      "sed \"s/PORT/$PINFISH_CONFIG_PORT/\" $PINFISH_CONFIG_DIR/template.xml > $PINFISH_CONFIG_DIR/com.pinfish.game.xml\n";
  std::string log;
  // GIFT is clicked once the tile is up beside it.
  std::string out = ClickWhenShown(w, h, kCloseAll, {"challangesDone int 8"}, "Canvas/MenuPage/Offers/GiftPageBtn",
                                   "OffersCanvas/Gift/Page", log, before,
                                   std::string(PINFISH_SOURCE_DIR) + "/scripts/serve-config.sh",
                                   "CrossPromoCanvas/MoreGamesTile");
  EXPECT_NE(out.find("SHOWN"), std::string::npos)
      << "a click at GIFT's centre in the " << w << "x" << h << " window did not open the gift page\n" << out;
  EXPECT_EQ(out.find("TIMEOUT CrossPromoCanvas/MoreGamesTile"), std::string::npos) << "the tile never showed\n" << out;
  EXPECT_EQ(log.find("open https://tile.example/"), std::string::npos) << "the click reached the tile";
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuClicks, ::testing::Values(std::pair{540, 960}, std::pair{1920, 1080}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                           return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });

INSTANTIATE_TEST_SUITE_P(Display, WindowFit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithWindowManager" : "NoWindowManager"; });

}  // namespace
