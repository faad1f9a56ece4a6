// Everything a scene can reach is reached in the shipped game: every operation in the registry
// is bound in a shipped scene or prefab or called from the code, every designer reference of
// the game's components is wired in a shipped scene or set by the code, and every component
// type is placed or created. What is deliberately left out is listed in kExceptions with its
// reason; anything else unbound fails the test by name, and so does an exception whose item has
// since been bound (the list says what is really left out). The engine layer's own types are
// the designers' toolbox and are not held to this.
//
// "Called from the code" is read from the sources: a member call of the operation's name on a
// line that names the class (or a class above or below it, or an interface it implements), in
// a file that includes one of their headers, or in the class's own files; a call qualified by
// one of those classes; an unqualified call in the class's own files. Declarations,
// definitions and the registrations do not count. A call from code that is itself unreachable
// still counts: the check finds what nothing reaches at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/registry.h"

namespace fs = std::filesystem;
using pf::Registry;
using pf::TypeInfo;

namespace {

// "Type" for a whole type, "Type.member" for an operation or a field.
constexpr const char* kNoContinue =
    "continue-by-video is not offered: the fail page's REWIND puts the level back to just before the "
    "losing pull for free, and the flow as built revives nothing";
constexpr const char* kNoEffect = "does nothing by design: nothing to bind";
constexpr const char* kOlderOps = "an older level-end operation; the pages use SkipLevel, OnlyRetry and HomeBtnClick";
constexpr const char* kSpareSlots =
    "an ad slot the game never shows; the advertising test menu's ADS CHECK page reaches it";
constexpr const char* kNoLevelNeedsIt = "an optional reference no shipped level needs";
const std::map<std::string, std::string> kExceptions = {
    // Menu-side pieces the menu work left unplaced.
    {"LaunchLoading.OpenToSetLevel", "the developer scene is a tool (--scene SetLevel), not a player's way"},
    {"LevelSelectionHandler.AdClick", "the level list carries no advert tiles"},

    {"UiHandler.VideoContinue", kNoContinue},
    {"UiHandler.ShowFail", kNoContinue},
    {"UiHandler.cancelTimer", kNoContinue},
    {"UiHandler.ExitGame", kNoContinue},
    {"UIHandlerBase.failtimer", kNoContinue},
    {"UIHandlerBase.failTimer2", kNoContinue},
    {"UIHandlerBase.timerTxt", kNoContinue},
    {"UIHandlerBase.continueBtn", kNoContinue},
    {"UIHandlerBase.tapbtn", kNoContinue},
    {"UIHandlerBase.resumeBtn", kNoContinue},
    {"UIHandlerBase.TryAgainTypes", kNoContinue},

    {"GameManager.Contiue", kNoEffect},
    {"UIHandlerBase.CheckBack", kNoEffect},
    {"UIHandlerBase.StartGame", kNoEffect},
    {"CommonUIActions.ShowMoreGames", kNoEffect},

    {"UiHandler.SkipLevelOld", kOlderOps},
    {"UiHandler.Retry", kOlderOps},
    {"UiHandler.GoMenu", kOlderOps},
    {"UiHandler.ResetGame", kOlderOps},

    {"GoogleAdMobController",
     "the three-units-per-slot variant of the ad controller; the game runs the single controller (two "
     "would both load and show adverts)"},
    {"CallbacksController", "the wallet's reward entry point is static: no object needed"},
    {"Ad_Configs.InitValues", "the designers' reset of the record; never run while the game plays"},
    {"AdManager.Upgrades_N_Camera", "the fish offers draw their fish on the canvas: there is no camera rig"},
    {"ChestHandler.OpenRandomChest",
     "the chest page opens the chest the player taps; a random opening would open one not chosen"},
    {"DateController.SetDailyGiftLastTime", "the reward pages stamp their own claims"},
    {"DateController.SetOfflineEarningLastTime", "the reward pages stamp their own claims"},
    {"SettingsPageHandler.Close", "the settings page leaves by BackBtnClick, its animated exit"},
    {"SoundManager.StopSource2", "no sound on the second source outlasts what plays it"},
    {"Timer.StopTimer", "the level clock stops on its own under pages and at the verdict"},
    {"UIBase.ScaleLoopObjects", "no page has elements that pulse (AnimElements)"},
    {"UIBase.StopScaleLoopObjects", "no page has elements that pulse (AnimElements)"},
    {"UIBase.AnimElements", "no page has elements that pulse"},
    {"UIBase.leftElements", "pages move their elements in from the top and the bottom, none from the sides"},
    {"UIBase.rightElements", "pages move their elements in from the top and the bottom, none from the sides"},
    {"UIHandlerBase.testVideoButton", "a developer's test control the shipped pages do not carry"},
    {"UIHandlerBase.normalTimer", "the in-game page has one clock, the level clock"},
    {"UpgradeHandler.BackFromUpgrade",
     "the collection opens from the level (FISH, the level end), never from the pause page; X closes it"},
    {"UpgradeHandler.ShowStore", "the collection is itself the store: it sells the fish for coins"},
    {"ScaleTweenDelay", "no control pulses after a delay"},
    {"PinPullerBase", "the twin of PinPuller: every shipped pin is a PinPuller, PinPullerType2 or PinPathMover"},
    {"WaterGenerator", "the twin of WaterCreator: every shipped level pours through WaterCreator"},
    {"WaterTriggerBase", "the inert variant of the goal: every shipped goal is a WaterTrigger"},
    {"PinPuller.carrier", kNoLevelNeedsIt},
    {"PinPuller.carrierTargetPoint", kNoLevelNeedsIt},
    {"FishesHandler.waterTrigger", kNoLevelNeedsIt},
    {"WaterCreator.lavaSmokeRef", kNoLevelNeedsIt},
    {"LoadingAnim.loadingCanvas", "the loading label clears its own text; the covers have no canvas of their own"},
    {"LoadingAnim.progressBar", "the loading label clears its own text; the covers have no bar"},
};

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct Assets {
  std::set<std::pair<std::string, std::string>> bindings;  // (component, op)
  std::map<std::string, std::set<std::string>> fieldsSet;  // type -> fields written
  std::set<std::string> placed;

  void Walk(const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.contains("op") && j.contains("component") && j["op"].is_string() && j["component"].is_string())
        bindings.insert({j["component"].get<std::string>(), j["op"].get<std::string>()});
      // A field an include sets on its copy: {"object", "component", "field", "value"}.
      if (j.contains("field") && j.contains("component") && j["field"].is_string() && j["component"].is_string())
        fieldsSet[j["component"].get<std::string>()].insert(j["field"].get<std::string>());
      if (auto c = j.find("components"); c != j.end() && c->is_array()) {
        for (const auto& comp : *c) {
          if (!comp.is_object()) continue;
          std::string type;
          if (comp.contains("type") && comp["type"].is_string()) type = comp["type"];
          else if (comp.contains("component") && comp["component"].is_string()) type = comp["component"];
          if (type.empty()) continue;
          placed.insert(type);
          for (auto it = comp.begin(); it != comp.end(); ++it) fieldsSet[type].insert(it.key());
        }
      }
      for (const auto& v : j) Walk(v);
    } else if (j.is_array()) {
      for (const auto& v : j) Walk(v);
    }
  }
};

// One call-like use of a name: `name(` with what stands before it.
struct Use {
  size_t file;
  size_t line;
  enum Kind { Member, Qualified, Plain } kind;
  std::string qualifier;  // the class before `::` for Qualified
  bool definition;        // a declaration or definition, not a call
};

struct Sources {
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> lines;
  std::map<std::string, std::vector<Use>> uses;
  std::map<std::string, std::string> registeredIn;  // type -> file that registers it
  std::map<std::string, std::set<std::string>> bases;  // class -> direct bases (any class)
  std::vector<std::set<std::string>> includes;          // per file: stems of the headers it includes

  static bool Ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  void Read(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    static const std::regex reg(R"(PF_REGISTER_COMPONENT\((\w+)\))");
    static const std::regex cls(R"(^\s*class\s+(\w+)\s*(?:final\s*)?:\s*([^{]+))");
    static const std::regex base(R"((?:public|protected|private)\s+(?:[\w]+::)*(\w+))");
    static const std::regex inc(R"(^#include\s+"(?:[\w/]+/)?(\w+)\.h")");
    for (const fs::path& p : files) {
      std::string text = ReadFile(p);
      size_t fi = paths.size();
      paths.push_back(fs::relative(p, root).string());
      std::vector<std::string> ls;
      includes.emplace_back();
      std::stringstream ss(text);
      for (std::string l; std::getline(ss, l);) ls.push_back(l);
      for (size_t li = 0; li < ls.size(); ++li) {
        const std::string& l = ls[li];
        std::smatch m;
        if (std::regex_search(l, m, reg)) registeredIn[m[1]] = paths.back();
        if (std::regex_search(l, m, inc)) includes.back().insert(m[1]);
        if (std::regex_search(l, m, cls)) {
          std::string list = m[2];
          for (std::sregex_iterator it(list.begin(), list.end(), base), end; it != end; ++it) bases[m[1]].insert((*it)[1]);
        }
        Scan(fi, li, l, p.extension() == ".h");
      }
      lines.push_back(std::move(ls));
    }
  }

  void Scan(size_t fi, size_t li, const std::string& l, bool header) {
    size_t i = 0;
    const size_t n = l.size();
    const size_t firstNonSpace = l.find_first_not_of(" \t");
    while (i < n) {
      if (l.compare(i, 2, "//") == 0) return;
      if (!Ident(l[i]) || (i > 0 && Ident(l[i - 1]))) {
        ++i;
        continue;
      }
      size_t s = i;
      while (i < n && Ident(l[i])) ++i;
      size_t j = i;
      while (j < n && l[j] == ' ') ++j;
      if (j >= n || l[j] != '(' || std::isdigit(static_cast<unsigned char>(l[s]))) continue;
      std::string name = l.substr(s, i - s);
      Use u{fi, li, Use::Plain, "", false};
      size_t k = s;
      while (k > 0 && l[k - 1] == ' ') --k;
      if (k >= 1 && l[k - 1] == '.') u.kind = Use::Member;
      else if (k >= 2 && l[k - 1] == '>' && l[k - 2] == '-') u.kind = Use::Member;
      else if (k >= 2 && l[k - 1] == ':' && l[k - 2] == ':') {
        u.kind = Use::Qualified;
        size_t q = k - 2;
        while (q > 0 && Ident(l[q - 1])) --q;
        u.qualifier = l.substr(q, k - 2 - q);
        // `Type::Name(` in a line that starts at the margin defines it.
        u.definition = firstNonSpace == 0;
      } else if (k >= 1) {
        // A type, `*` or `&` before the name: a declaration. A keyword before it: still a call.
        char c = l[k - 1];
        size_t w = k;
        while (w > 0 && Ident(l[w - 1])) --w;
        std::string word = l.substr(w, k - w);
        static const std::set<std::string> kCallWords = {"return", "co_await", "co_return", "else", "case", "do"};
        if ((Ident(c) && !kCallWords.count(word)) || c == '*' || c == '&' || (c == '>' && !(k >= 2 && l[k - 2] == '-')))
          u.definition = true;
      } else if (header) {
        u.definition = true;
      }
      uses[name].push_back(u);
    }
  }

  bool Mentions(const Use& u, const std::set<std::string>& names) const {
    const std::string& l = lines[u.file][u.line];
    for (const std::string& n : names) {
      size_t p = 0;
      while ((p = l.find(n, p)) != std::string::npos) {
        bool left = p == 0 || !Ident(l[p - 1]);
        bool right = p + n.size() >= l.size() || !Ident(l[p + n.size()]);
        if (left && right) return true;
        p += n.size();
      }
    }
    return false;
  }

  // Files that belong to the class: its own pair and the file that registers it.
  bool OwnFile(const Use& u, const std::set<std::string>& family) const {
    const std::string stem = fs::path(paths[u.file]).stem().string();
    if (family.count(stem)) return true;
    for (const std::string& t : family)
      if (auto it = registeredIn.find(t); it != registeredIn.end() && it->second == paths[u.file]) return true;
    return false;
  }

  bool Called(const std::string& op, const std::set<std::string>& family) const {
    auto it = uses.find(op);
    if (it == uses.end()) return false;
    for (const Use& u : it->second) {
      if (u.definition) continue;
      const std::string& l = lines[u.file][u.line];
      if (l.find("t.Op(") != std::string::npos) continue;
      switch (u.kind) {
        case Use::Qualified:
          if (family.count(u.qualifier)) return true;
          break;
        case Use::Member:
          // Through a pointer or reference of the class: the line names it, or the file sees
          // the class's header (a variable declared a line above), or it is the class's own.
          if (Mentions(u, family) || OwnFile(u, family)) return true;
          for (const std::string& c : family)
            if (includes[u.file].count(c)) return true;
          break;
        case Use::Plain:
          if (OwnFile(u, family)) return true;
          break;
      }
    }
    return false;
  }

  // The class, the classes above it (interfaces too) and the registered types below it.
  std::set<std::string> Family(const std::string& type, const std::vector<std::string>& registered) const {
    std::set<std::string> f;
    std::vector<std::string> todo{type};
    while (!todo.empty()) {
      std::string c = todo.back();
      todo.pop_back();
      if (!f.insert(c).second) continue;
      if (auto it = bases.find(c); it != bases.end())
        for (const std::string& b : it->second)
          if (b != "Component") todo.push_back(b);
    }
    for (const std::string& r : registered)
      if (IsA(r, type)) f.insert(r);
    return f;
  }

  bool IsA(const std::string& derived, const std::string& base) const {
    std::vector<std::string> todo{derived};
    std::set<std::string> seen;
    while (!todo.empty()) {
      std::string c = todo.back();
      todo.pop_back();
      if (c == base) return true;
      if (!seen.insert(c).second) continue;
      if (auto it = bases.find(c); it != bases.end())
        for (const std::string& b : it->second) todo.push_back(b);
    }
    return false;
  }

  // The field written by the code: through a member access on a line naming the class, or
  // plainly in the class's own files (a reference it finds for itself when none is wired).
  bool Assigned(const std::string& field, const std::set<std::string>& family) const {
    const std::string write = "\\s*(=[^=]|\\.push_back|\\.assign|\\.emplace_back)";
    const std::regex member("(\\.|->)" + field + write);
    const std::regex plain("(^|[^\\w.>])" + field + write);
    for (size_t fi = 0; fi < lines.size(); ++fi) {
      Use u{fi, 0, Use::Member, "", false};
      const bool own = OwnFile(u, family);
      for (const std::string& l : lines[fi]) {
        if (l.find(field) == std::string::npos) continue;
        u.line = static_cast<size_t>(&l - &lines[fi][0]);
        if (std::regex_search(l, member) && (own || Mentions(u, family))) return true;
        if (own && std::regex_search(l, plain)) return true;
      }
    }
    return false;
  }
};

class ShippedBindingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path root(PINFISH_SOURCE_DIR);
    assets_ = new Assets;
    for (const char* dir : {"assets/scenes", "assets/prefabs", "assets/levels", "assets/config"})
      for (const auto& e : fs::recursive_directory_iterator(root / dir))
        if (e.is_regular_file() && e.path().extension() == ".json") {
          auto j = nlohmann::json::parse(ReadFile(e.path()), nullptr, false);
          ASSERT_FALSE(j.is_discarded()) << e.path();
          assets_->Walk(j);
        }
    sources_ = new Sources;
    sources_->Read(root / "src");
  }
  static void TearDownTestSuite() {
    delete assets_;
    delete sources_;
  }

  static bool Excepted(const std::string& key, std::set<std::string>& used) {
    if (kExceptions.count(key)) {
      used.insert(key);
      return true;
    }
    return false;
  }
  // The registered game types (the engine layer's own are the designers' toolbox).
  static std::vector<std::string> GameTypes() {
    std::vector<std::string> out;
    for (const std::string& t : Registry::Get().TypeNames()) {
      auto it = sources_->registeredIn.find(t);
      if (it != sources_->registeredIn.end() && it->second.rfind("platform/", 0) != 0) out.push_back(t);
    }
    return out;
  }
  static std::vector<std::string> UnboundOperations(std::set<std::string>& used);
  static std::vector<std::string> UnwiredReferences(std::set<std::string>& used);
  static std::vector<std::string> UnplacedTypes(std::set<std::string>& used);
  static std::string List(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "\n  " + x;
    return s;
  }

  static Assets* assets_;
  static Sources* sources_;
};
Assets* ShippedBindingsTest::assets_ = nullptr;
Sources* ShippedBindingsTest::sources_ = nullptr;

// Each check returns what it found unbound and notes in `used` the exceptions that excused something.
std::vector<std::string> ShippedBindingsTest::UnboundOperations(std::set<std::string>& used) {
  const std::vector<std::string> all = Registry::Get().TypeNames();
  std::vector<std::string> unbound;
  for (const std::string& name : all) {
    if (!sources_->registeredIn.count(name)) continue;  // registered by a test, not by the game
    const TypeInfo* t = Registry::Get().Find(name);
    if (!t) continue;
    const TypeInfo* base = t->hasBase ? Registry::Get().Find(t->baseType) : nullptr;
    const std::set<std::string> family = sources_->Family(name, all);
    const bool platform = sources_->registeredIn.count(name) && sources_->registeredIn[name].rfind("platform/", 0) == 0;
    for (const pf::OpInfo& op : t->ops) {
      if (base && base->FindOp(op.name)) continue;  // judged on the type that declares it
      bool bound = false;
      for (const auto& [component, opName] : assets_->bindings)
        if (opName == op.name && (component == "GameObject" || family.count(component) || sources_->IsA(component, name))) {
          bound = true;
          break;
        }
      if (bound || sources_->Called(op.name, family)) continue;
      if (Excepted(name, used) || Excepted(name + "." + op.name, used)) continue;
      // The engine's own controls are a toolbox for the designers: bound where a scene needs them.
      if (platform) continue;
      unbound.push_back(name + "." + op.name);
    }
  }
  return unbound;
}

std::vector<std::string> ShippedBindingsTest::UnwiredReferences(std::set<std::string>& used) {
  const std::vector<std::string> all = Registry::Get().TypeNames();
  std::vector<std::string> unbound;
  for (const std::string& name : GameTypes()) {
    const TypeInfo* t = Registry::Get().Find(name);
    const TypeInfo* base = t->hasBase ? Registry::Get().Find(t->baseType) : nullptr;
    const std::set<std::string> family = sources_->Family(name, all);
    for (const pf::FieldInfo& f : t->fields) {
      if (!f.remap) continue;  // values have their defaults; references must be wired
      if (base && base->FindField(f.name)) continue;
      bool wired = false;
      for (const auto& [type, fields] : assets_->fieldsSet)
        if ((type == name || sources_->IsA(type, name)) && fields.count(f.name)) wired = true;
      if (wired || sources_->Assigned(f.name, family)) continue;
      if (Excepted(name, used) || Excepted(name + "." + f.name, used)) continue;
      unbound.push_back(name + "." + f.name);
    }
  }
  return unbound;
}

std::vector<std::string> ShippedBindingsTest::UnplacedTypes(std::set<std::string>& used) {
  std::vector<std::string> missing;
  for (const std::string& name : GameTypes()) {
    bool placed = false;
    for (const std::string& p : assets_->placed)
      if (p == name || sources_->IsA(p, name)) placed = true;
    // Or created by the code: `AddComponent<Name>`.
    for (const auto& ls : sources_->lines)
      for (const std::string& l : ls)
        if (l.find("AddComponent<" + name + ">") != std::string::npos) placed = true;
    if (placed) continue;
    if (Excepted(name, used)) continue;
    missing.push_back(name);
  }
  return missing;
}

TEST_F(ShippedBindingsTest, EveryOperationIsBoundInAShippedSceneOrCalledByTheCode) {
  std::set<std::string> used;
  std::vector<std::string> unbound = UnboundOperations(used);
  EXPECT_TRUE(unbound.empty()) << "operations no shipped scene binds and no code calls:" << List(unbound);
}

TEST_F(ShippedBindingsTest, EveryDesignerReferenceIsWiredInAShippedSceneOrSetByTheCode) {
  std::set<std::string> used;
  std::vector<std::string> unbound = UnwiredReferences(used);
  EXPECT_TRUE(unbound.empty()) << "designer references no shipped scene wires and no code sets:" << List(unbound);
}

TEST_F(ShippedBindingsTest, EveryComponentTypeIsPlacedOrCreated) {
  std::set<std::string> used;
  std::vector<std::string> missing = UnplacedTypes(used);
  EXPECT_TRUE(missing.empty()) << "component types no shipped scene places and no code creates:" << List(missing);
}

TEST_F(ShippedBindingsTest, EveryExceptionNamesSomethingStillLeftOut) {
  // An exception must not outlive what it excused: the list says what is really left out.
  std::set<std::string> used;
  UnboundOperations(used);
  UnwiredReferences(used);
  UnplacedTypes(used);
  for (const auto& [key, reason] : kExceptions) {
    EXPECT_TRUE(used.count(key)) << key << " is bound or placed now: take it off the exceptions";
    EXPECT_FALSE(reason.empty()) << key;
    const size_t dot = key.find('.');
    const TypeInfo* t = Registry::Get().Find(key.substr(0, dot));
    if (!t) {
      ADD_FAILURE() << key << ": no such registered type";
      continue;
    }
    if (dot == std::string::npos) continue;
    const std::string member = key.substr(dot + 1);
    EXPECT_TRUE(t->FindOp(member) || t->FindField(member)) << key << ": no such operation or field";
  }
}

}  // namespace
