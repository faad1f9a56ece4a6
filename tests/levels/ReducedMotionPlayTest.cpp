// Reduced motion is only a look: a level played by its script with the setting on ends with
// the same verdict at the same time and every body of the puzzle where it ends with the
// setting off, while the sea's decorations behind the level stay as they were placed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "game/LevelState.h"
#include "game/ReducedMotion.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/TestSupport.h"

namespace pf {
namespace {

struct Outcome {
  LevelState::Verdict verdict = LevelState::Verdict::None;
  double verdictTime = 0;
  std::vector<Vec2> bodies;  // every body's place, in scene order
  int decorationsMoved = 0;  // decorations off their starting pose
  int decorations = 0;
};

struct Pose {
  Vec3 position;
  float rotation, scale, offset;
};

Pose PoseOf(GameObject* o) {
  auto* line = o->GetComponent<LineRenderer>();
  return {o->transform().position(), o->transform().localRotation(), o->transform().localScale().x,
          line ? line->textureOffset.x : 0.0f};
}

bool Same(const Pose& a, const Pose& b) {
  return (a.position - b.position).Length() < 1e-5f && std::fabs(a.rotation - b.rotation) < 1e-4f &&
         std::fabs(a.scale - b.scale) < 1e-5f && std::fabs(a.offset - b.offset) < 1e-5f;
}

Outcome Play(int level, const char* ext, bool calm) {
  test::TempDir dir("pinfish-calm");
  HostOptions o;
  o.headless = true;
  o.level = level;
  char name[64];
  std::snprintf(name, sizeof name, "/assets/levels/level_%03d.%s", level, ext);
  o.script = std::string(PINFISH_SOURCE_DIR) + name;
  o.dataDir = dir.str();
  GameHost host(o);
  Outcome out;
  if (!host.Start(true)) {
    ADD_FAILURE() << "level " << level << " did not start";
    return out;
  }
  ReducedMotion::Set(calm);
  std::vector<std::pair<GameObject*, Pose>> decor;
  if (GameObject* sea = engine().Find("SeaDecor"))
    for (GameObject* d : sea->transform().children()) decor.push_back({d, PoseOf(d)});
  for (int f = 0; f < 60 * 40 && !(host.LevelJudged() && host.ScriptFinished()); ++f) host.Frame(1.0f / 60);
  for (int f = 0; f < 60; ++f) host.Frame(1.0f / 60);  // a second past the verdict
  out.verdict = LevelState::verdict;
  out.verdictTime = LevelState::verdictTime;
  engine().ForEachObject([&](GameObject* g) {
    if (g->activeInHierarchy() && g->GetComponent<Rigidbody2D>()) out.bodies.push_back(g->transform().position().xy());
  });
  out.decorations = static_cast<int>(decor.size());
  for (auto& [d, pose] : decor) out.decorationsMoved += !Same(PoseOf(d), pose);
  host.Shutdown();
  return out;
}


class ReducedMotionPlay : public ::testing::TestWithParam<std::pair<int, const char*>> {
 protected:
  void SetUp() override { SetLogToStderr(false); }
  void TearDown() override { SetLogToStderr(true); }
};

TEST_P(ReducedMotionPlay, SameVerdictAndBodiesWithTheSeaHeldStill) {
  auto [level, ext] = GetParam();
  // Both plays in this process: a run starts from the same state however many came before.
  Outcome moving = Play(level, ext, false), calm = Play(level, ext, true);
  ASSERT_NE(moving.verdict, LevelState::Verdict::None) << "level " << level << " " << ext << " has no verdict";
  EXPECT_EQ(calm.verdict, moving.verdict);
  EXPECT_DOUBLE_EQ(calm.verdictTime, moving.verdictTime);
  ASSERT_EQ(calm.bodies.size(), moving.bodies.size());
  for (size_t i = 0; i < calm.bodies.size(); ++i)
    ASSERT_LT((calm.bodies[i] - moving.bodies[i]).Length(), 1e-5f) << "body " << i << " of " << calm.bodies.size();
  ASSERT_GT(moving.decorations, 5);
  EXPECT_EQ(moving.decorationsMoved, moving.decorations) << "the sea moves with the setting off";
  EXPECT_EQ(calm.decorationsMoved, 0) << "the sea held still with the setting on";
}

// A lava tap level won, the gas level lost by its fail script, the octopus level (an enemy
// that walks) and the drag-and-swing level.
INSTANTIATE_TEST_SUITE_P(Levels, ReducedMotionPlay,
                         ::testing::Values(std::pair<int, const char*>{3, "solution"},
                                           std::pair<int, const char*>{4, "fail"},
                                           std::pair<int, const char*>{10, "solution"},
                                           std::pair<int, const char*>{12, "solution"}),
                         [](const auto& info) {
                           return "level" + std::to_string(info.param.first) + "_" + info.param.second;
                         });

}  // namespace
}  // namespace pf
