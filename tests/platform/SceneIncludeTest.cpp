// Includes: one prefab in several places with a field changed per place ("set"), a scene made
// of another scene's objects, and the clear refusals when either is written wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// Builds objects from small JSON scenes and prefabs in a temporary asset folder, then checks the
// resulting tree or the text of the refusal. SetUp writes the shared files before any test runs,
// and a test adds its own with Put before it loads them. Whole scenes go through LoadSceneNow,
// with failures read from LastError; the larger refusal table calls BuildObjectsFromJson directly
// and reads its error argument. Label looks up the one text that a "set" changes, so it shows
// which copy was touched.
class SceneIncludeTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Put("prefabs/Panel.json", R"({"name": "Panel", "children": [
        {"name": "Box", "children": [{"name": "Label", "components": [{"type": "Text", "text": "as made"}]}]}]})");
    Put("scenes/Base.json", R"({"objects": [
        {"name": "Camera"},
        {"include": "prefabs/Panel.json", "name": "Changed",
         "set": [{"object": "Box/Label", "component": "Text", "field": "text", "value": "changed here"}]},
        {"include": "prefabs/Panel.json", "name": "Plain"}]})");
    Put("scenes/Alias.json", R"({"include": "scenes/Base.json", "objects": [{"name": "Extra"}]})");
    // This scene includes itself, so following it has no natural end; the loader has to stop on
    // nesting depth, which the refusal table checks.
    Put("scenes/Loop.json", R"({"include": "scenes/Loop.json", "objects": []})");
    engine().SetAssetDir(dir_.str());
  }
  // The parent folder is made first because ofstream does not create directories. The temporary
  // stream closes at the end of the statement, so the text is on disk before a load, and a second
  // Put to the same path replaces the file.
  void Put(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir_.path() / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }
  // The root may itself be a path: "Layouts/Later" looks up /Layouts/Later/Box/Label. A missing
  // object gives "(none)", so the comparison fails with a readable value instead of dereferencing
  // null.
  static std::string Label(const std::string& root) {
    GameObject* o = engine().Find("/" + root + "/Box/Label");
    return o ? o->GetComponent<Text>()->text : "(none)";
  }
  test::TempDir dir_;
};

TEST_F(SceneIncludeTest, ASetChangesOnlyItsOwnCopyAndASceneIncludeBringsEveryRoot) {
  ASSERT_TRUE(engine().LoadSceneNow("Alias")) << engine().LastError();
  EXPECT_EQ(engine().ActiveSceneName(), "Alias");
  std::vector<std::string> names;
  for (GameObject* r : engine().Roots()) names.push_back(r->name);
  // Roots of the included scene come before the scene's own objects, each group in file order.
  EXPECT_EQ(names, (std::vector<std::string>{"Camera", "Changed", "Plain", "Extra"}));
  EXPECT_EQ(Label("Changed"), "changed here");
  // Plain is listed after Changed and uses the same prefab, so a "set" that leaked into shared
  // prefab data would show here.
  EXPECT_EQ(Label("Plain"), "as made");
}

TEST_F(SceneIncludeTest, RefusesAWrongSetOrSceneIncludeNamingFileAndPath) {
  auto scene = [](const std::string& objs) { return R"({"objects": [)" + objs + "]}"; };
  // Wraps one entry as the only "set" of the only object, which is why the expected paths begin
  // with /objects/0/set/0.
  auto set = [&](const std::string& entry) {
    return scene(R"({"include": "prefabs/Panel.json", "set": [)" + entry + "]}");
  };
  // Both strings are matched as fragments of the error. The Template case includes the file name
  // because a bare "/set" would also match inside "/objects/0/set". The unknown field "nope" is
  // reported at /children/0/children/0, the place of Label inside Panel, not at the "set" entry.
  struct Case {
    std::string json;
    const char* where;
    const char* expect;
  } cases[] = {
      {scene(R"({"name": "X", "set": []})"), "/objects/0/set", "it needs an \"include\""},
      {R"({"name": "Template", "set": []})", "t.json: /set", "it needs an \"include\""},
      {set(R"({"object": "Box/Nope", "component": "Text", "field": "text", "value": 1})"), "/objects/0/set/0/object",
       "no object \"Box/Nope\""},
      {set(R"({"object": "Box/Label", "component": "Image", "field": "color", "value": "#fff"})"),
       "/objects/0/set/0/component", "no Image on \"Box/Label\""},
      {set(R"({"object": "Box/Label", "component": "Text", "field": "type", "value": "Image"})"),
       "/objects/0/set/0/field", "cannot change a component's type"},
      {set(R"({"object": "Box/Label", "component": "Text", "field": "text"})"), "/objects/0/set/0", "needs"},
      {set(R"({"object": "Box/Label", "component": "Text", "field": "text", "value": 1, "extra": 2})"),
       "/objects/0/set/0/extra", "unknown key"},
      {set(R"({"object": "Box/Label", "component": "Text", "field": "nope", "value": 1})"), "/children/0/children/0",
       "unknown field \"nope\""},
      {R"({"include": "prefabs/Panel.json", "objects": []})", "/include", "is not a scene"},
      {R"({"include": "scenes/Missing.json", "objects": []})", "/include", "cannot read"},
      {R"({"include": "../outside.json", "objects": []})", "/include", "stay inside the asset folder"},
      {R"({"include": "scenes/Loop.json", "objects": []})", "/include", "nested too deeply"},
      {R"({"include": 3, "objects": []})", "/include", "expected a file path"},
  };
  for (auto& c : cases) {
    // Fresh for each case, so a message left by an earlier refusal cannot satisfy a later check.
    std::vector<GameObject*> roots;
    std::string err;
    EXPECT_FALSE(BuildObjectsFromJson(c.json, "t.json", 99, false, roots, err)) << c.json;
    EXPECT_NE(err.find(c.where), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
  // Counted after all the refusals: a build that fails partway must not leave objects in the
  // engine.
  EXPECT_EQ(engine().ObjectCount(), 0u);
}

}  // namespace

// A deferred include stands in the scene by name and is read and built only when switched on:
// a broken file behind it does not stop the load, and fails its own build cleanly.
TEST_F(SceneIncludeTest, ADeferredIncludeIsBuiltWhenFirstSwitchedOn) {
  Put("prefabs/Broken.json", "{ not json");
  Put("scenes/Lazy.json", R"({"objects": [{"name": "Layouts", "children": [
      {"name": "Later", "include": "prefabs/Panel.json", "active": false, "deferred": true,
       "set": [{"object": "Box/Label", "component": "Text", "field": "text", "value": "built late"}]},
      {"name": "Bad", "include": "prefabs/Broken.json", "active": false, "deferred": true}]}]})");
  // Broken.json cannot be parsed, so a successful load shows that its deferred include did not
  // fail the scene.
  ASSERT_TRUE(engine().LoadSceneNow("Lazy")) << engine().LastError();
  GameObject* later = engine().Find("/Layouts")->transform().Find("Later");
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(later->IsDeferred());
  EXPECT_TRUE(later->transform().children().empty());

  // The build happens inside this call: the checks below follow at once, with no frame in between.
  // The "set" written in the scene must still be applied at this point.
  later->SetActive(true);
  EXPECT_FALSE(later->IsDeferred());
  EXPECT_EQ(Label("Layouts/Later"), "built late");
  EXPECT_TRUE(engine().Find("/Layouts/Later/Box/Label")->activeInHierarchy());

  GameObject* bad = engine().Find("/Layouts")->transform().Find("Bad");
  ASSERT_NE(bad, nullptr);
  bad->SetActive(true);
  // The failure is reported through LastError and names the prefab file; the object itself stays
  // in the scene, with no children or components.
  EXPECT_NE(engine().LastError().find("Broken.json"), std::string::npos) << engine().LastError();
  EXPECT_TRUE(bad->transform().children().empty());
  EXPECT_TRUE(bad->components().empty());
}

TEST_F(SceneIncludeTest, RefusesADeferredIncludeWrittenWrong) {
  struct Case {
    const char* node;
    const char* expect;
  } cases[] = {
      {R"({"name": "X", "deferred": true})", "needs an \"include\""},
      {R"({"name": "X", "include": "prefabs/Panel.json", "deferred": 1})", "expected a bool"},
      {R"({"include": "prefabs/Panel.json", "active": false, "deferred": true})", "needs a \"name\""},
      {R"({"name": "X", "include": "prefabs/Panel.json", "active": false, "deferred": true, "children": []})",
       "takes no components or children"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same scene file, so every load must read it afresh. The first
    // literal becomes a std::string because two character pointers cannot be joined with +.
    Put("scenes/Wrong.json", std::string(R"({"objects": [)") + c.node + "]}");
    EXPECT_FALSE(engine().LoadSceneNow("Wrong")) << c.node;
    EXPECT_NE(engine().LastError().find(c.expect), std::string::npos) << c.node << ": " << engine().LastError();
  }
}
