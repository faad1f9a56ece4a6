// The loader refuses what it cannot build, with file and JSON path, instead of crashing:
// deep nesting, absurd liquid blocks, numbers that are not what an integer field can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace pf;

namespace {

// Generates JSON that goes past the loader's limits and checks that each input is refused with a
// path and leaves no object behind. The helpers only build text: nested objects, nested arrays in
// one field, or a WaterCreator with given fields. The test runs the refusals as a table, then
// builds two inputs that must pass, with an engine reset at both ends.
std::string DeepChildren(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
  s += "{}";
  for (int i = 0; i < depth; ++i) s += "]}";
  return R"({"objects": [)" + s + "]}";
}

// Depth 3 gives "rows": [[[]]], so the nesting sits inside a component field rather than in the
// object tree.
std::string DeepArrayField(int depth) {
  return R"({"objects": [{"name": "W", "components": [{"type": "WaterCreator", "rows": )" + std::string(depth, '[') +
         std::string(depth, ']') + "}]}]}";
}

std::string Creator(const std::string& fields) {
  return R"({"objects": [{"name": "W", "components": [{"type": "WaterCreator", )" + fields + "}]}]}";
}

TEST(SceneLoaderLimits, RefusesWhatItCannotBuild) {
  Engine::Get().Reset();
  SetLogToStderr(false);
  // 100 rows by 100 columns make 10000, over 4000 although neither number is. 4294967297 is 2^32 +
  // 1 and would become 1 if cut to 32 bits.
  struct Case {
    std::string json;
    const char* expect;
  } cases[] = {
      {DeepChildren(10000), "nested deeper than 256"},
      {DeepArrayField(50000), "nested deeper than 256"},
      {DeepChildren(300), "nested deeper than 256"},
      {Creator(R"("rows": 100000, "columns": 1000)"), "rows and columns"},
      {Creator(R"("rows": 100, "columns": 100)"), "at most 4000"},
      {Creator(R"("rows": -1)"), "rows and columns"},
      {Creator(R"("rows": 1e308)"), "whole number within 32 bits"},
      {Creator(R"("rows": 2.5)"), "whole number within 32 bits"},
      {Creator(R"("rows": 4294967297)"), "whole number within 32 bits"},
      {Creator(R"("GScale": 1000000)"), "GScale"},
      {Creator(R"("_liquidType": 99999999999)"), "out of range"},
  };
  for (auto& c : cases) {
    std::vector<GameObject*> roots;
    std::string err;
    // The input is shortened in the message because the deepest array case alone holds 100000
    // brackets.
    EXPECT_FALSE(BuildObjectsFromJson(c.json, "t.json", 99, false, roots, err)) << c.json.substr(0, 120);
    EXPECT_NE(err.find("t.json: /"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
  EXPECT_EQ(Engine::Get().ObjectCount(), 0u);

  // What levels really use still loads: a deep-enough tree, a whole number written as 2.0.
  std::vector<GameObject*> roots;
  std::string err;
  // Counting every bracket, this opens 2 + 2 * 100 + 1 = 203 levels, still under 256.
  EXPECT_TRUE(BuildObjectsFromJson(DeepChildren(100), "t.json", 99, false, roots, err)) << err;
  // Clearing drops only the pointers; the built objects are left to the Reset below.
  roots.clear();
  EXPECT_TRUE(BuildObjectsFromJson(Creator(R"("rows": 2.0, "columns": 20)"), "t.json", 99, false, roots, err)) << err;
  Engine::Get().Reset();
  SetLogToStderr(true);
}

}  // namespace
