// Every hand-built level played headless by the real executable: its solution
// wins, its fail script loses, and doing nothing for 30 s never wins.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<int> LevelNumbers() {
  std::vector<int> out;
  fs::path dir = fs::path(PINFISH_SOURCE_DIR) / "assets" / "levels";
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::smatch m;
    std::string name = e.path().filename().string();
    static const std::regex re(R"(level_(\d{3})\.solution)");
    if (std::regex_match(name, m, re)) out.push_back(std::stoi(m[1]));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Play(int level, const std::string& scriptOrEmpty, double seconds = -1) {
  char tmpl[] = "/tmp/pinfish-level-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string cmd = std::string(PINFISH_BINARY) + " --headless --level " + std::to_string(level) + " --data-dir " + dir;
  if (!scriptOrEmpty.empty()) cmd += " --script " + scriptOrEmpty;
  if (seconds >= 0) cmd += " --seconds " + std::to_string(seconds);
  cmd += " 2>/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\n(exit status " + std::to_string(status) + ")";
  return out;
}

std::string Script(int level, const char* ext) {
  char name[64];
  std::snprintf(name, sizeof name, "level_%03d.%s", level, ext);
  return (fs::path(PINFISH_SOURCE_DIR) / "assets" / "levels" / name).string();
}

class LevelPlay : public ::testing::TestWithParam<int> {};

TEST_P(LevelPlay, SolutionWins) {
  int n = GetParam();
  std::string out = Play(n, Script(n, "solution"));
  EXPECT_NE(out.find("level " + std::to_string(n) + ": won"), std::string::npos) << out;
}

TEST_P(LevelPlay, FailScriptLoses) {
  int n = GetParam();
  std::string fail = Script(n, "fail");
  if (!fs::exists(fail)) GTEST_SKIP() << "level " << n << " cannot be lost";
  std::string out = Play(n, fail);
  EXPECT_NE(out.find("level " + std::to_string(n) + ": lost"), std::string::npos) << out;
}

TEST_P(LevelPlay, NoInputNeverWins) {
  int n = GetParam();
  std::string out = Play(n, "", 30);
  EXPECT_EQ(out.find(": won"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlay, ::testing::ValuesIn(LevelNumbers()),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelPlay);

}  // namespace
