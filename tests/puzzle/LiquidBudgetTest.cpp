// A level's liquid is budgeted as a whole: copies of one water object, each within its own
// limits, cannot add up to a step the physics cannot take. The shipped levels stay within it.
#include "puzzle/LiquidBudget.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "../support/TestSupport.h"

using namespace pf;
using nlohmann::json;

namespace {

json LevelFile(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s/levels/level_%03d.json", PINFISH_ASSET_DIR, n);
  std::ifstream in(name);
  return json::parse(in);
}

// A level file loaded on its own: its object is the root its references start from.
std::string AsLevelScene(const json& level) { return level.dump(); }

class LiquidBudgetTest : public test::SceneTest {};

TEST_F(LiquidBudgetTest, FortyCopiesOfTheWaterAreRefusedWithOneLineNamingThem) {
  json level = LevelFile(1);
  json water;
  for (const json& child : level["children"])
    if (child.value("name", "") == "Water") water = child;
  ASSERT_FALSE(water.is_null());
  for (int i = 0; i < 39; ++i) level["children"].push_back(water);

  std::vector<GameObject*> roots;
  std::string err;
  EXPECT_FALSE(BuildObjectsFromJson(AsLevelScene(level), "level_001.json", 99, false, roots, err));
  EXPECT_EQ(err,
            "level_001.json: level \"" + level.value("name", "") + "\" holds 4800 drops of liquid, more than the 600 a "
            "level may hold (\"Water\" x40)");
  EXPECT_EQ(err.find('\n'), std::string::npos);

  // Four copies (480 drops) still play.
  json four = LevelFile(1);
  for (int i = 0; i < 3; ++i) four["children"].push_back(water);
  roots.clear();
  EXPECT_TRUE(BuildObjectsFromJson(AsLevelScene(four), "level_001.json", 99, false, roots, err)) << err;
}

TEST_F(LiquidBudgetTest, EveryShippedLevelIsWithinTheBudget) {
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    std::vector<GameObject*> roots;
    std::string err;
    ASSERT_TRUE(BuildObjectsFromJson(AsLevelScene(LevelFile(n)), "level.json", 99, false, roots, err)) << err;
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_LE(LiquidBudget::DropsUnder(roots[0]), LiquidBudget::kMaxDropsPerLevel / 3) << "a wide margin";
    engine().Reset();
  }
}

}  // namespace
