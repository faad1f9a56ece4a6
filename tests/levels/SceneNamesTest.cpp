// Every scene name the code or a scene asset asks for has a scene asset that loads.
// The names are read from the sources: literals passed to a scene load, scene-name
// constants (k...Scene... = "..."), scene-name variables set from literals, and
// designer fields named like "sceneName" in the scenes and prefabs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/Services.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// name -> where it was found (the first place)
std::map<std::string, std::string> SceneNamesInSources() {
  std::map<std::string, std::string> names;
  static const std::regex loadCall(R"re(LoadScene(?:Async|Now)?\(\s*"([^"]+)")re");
  static const std::regex constant(R"re(\bk\w*Scene\w*\s*=\s*"([^"]+)")re");
  static const std::regex variable(R"re(std::string\s+(?:\w+::)?\w*[sS]cene\w*\s*=\s*([^;]+);)re");
  static const std::regex designerField(R"re("\w*[sS]cene\w*"\s*:\s*"([^"]+)")re");
  static const std::regex literal(R"re("([^"]+)")re");
  auto add = [&](const std::string& name, const fs::path& file, size_t line) {
    names.emplace(name, fs::relative(file, PINFISH_SOURCE_DIR).string() + ":" + std::to_string(line));
  };
  auto scan = [&](const fs::path& root, bool code) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      std::string ext = e.path().extension().string();
      if (code ? (ext != ".cpp" && ext != ".h") : ext != ".json") continue;
      std::istringstream in(pf::test::ReadFile(e.path()));
      size_t n = 0;
      for (std::string l; std::getline(in, l);) {
        ++n;
        std::smatch m;
        if (!code) {
          for (auto it = std::sregex_iterator(l.begin(), l.end(), designerField); it != std::sregex_iterator(); ++it)
            add((*it)[1], e.path(), n);
          continue;
        }
        for (const std::regex* re : {&loadCall, &constant})
          for (auto it = std::sregex_iterator(l.begin(), l.end(), *re); it != std::sregex_iterator(); ++it)
            add((*it)[1], e.path(), n);
        if (std::regex_search(l, m, variable)) {
          std::string rhs = m[1];
          for (auto it = std::sregex_iterator(rhs.begin(), rhs.end(), literal); it != std::sregex_iterator(); ++it)
            add((*it)[1], e.path(), n);
        }
      }
    }
  };
  scan(fs::path(PINFISH_SOURCE_DIR) / "src", true);
  scan(fs::path(PINFISH_SOURCE_DIR) / "assets" / "scenes", false);
  scan(fs::path(PINFISH_SOURCE_DIR) / "assets" / "prefabs", false);
  return names;
}

class SceneNamesTest : public pf::test::SceneTest {};

TEST_F(SceneNamesTest, EverySceneTheCodeLoadsExistsAndLoads) {
  auto names = SceneNamesInSources();
  // The scan itself must find the scenes everybody knows about.
  for (const char* known : {"Startup", "MainGame_New", "SetLevel", "MenuScene"})
    EXPECT_TRUE(names.count(known)) << known << " was not found in the sources: the scan is broken";
  InstallGameServices(true);
  for (const auto& [name, where] : names) {
    SCOPED_TRACE(name + " (" + where + ")");
    EXPECT_TRUE(fs::exists(fs::path(PINFISH_ASSET_DIR) / "scenes" / (name + ".json")))
        << "no scene asset \"" << name << "\" for " << where;
    EXPECT_TRUE(pf::engine().LoadSceneNow(name)) << pf::engine().LastError();
    pf::engine().ClearFatalError();
    Run(0.1);
  }
}

}  // namespace
