// Reduced motion is only a look: a level played by its script with the setting on ends with
// the same verdict at the same time and every body of the puzzle where it ends with the
// setting off, while the sea's decorations behind the level stay as they were placed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Each play in a process of its own: a second play in the same process starts from what the
// first left in the engine's statics, which alone would make the two differ.
Outcome PlayAlone(int level, const char* ext, bool calm) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Outcome o = Play(level, ext, calm);
    int head[4] = {static_cast<int>(o.verdict), o.decorationsMoved, o.decorations, static_cast<int>(o.bodies.size())};
    bool ok = write(fds[1], head, sizeof head) == sizeof head &&
              write(fds[1], &o.verdictTime, sizeof o.verdictTime) == sizeof o.verdictTime;
    for (const Vec2& b : o.bodies) ok = ok && write(fds[1], &b, sizeof b) == sizeof b;
    _exit(ok && !::testing::Test::HasFailure() ? 0 : 1);
  }
  close(fds[1]);
  Outcome o;
  auto readAll = [&](void* p, size_t n) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
      ssize_t got = read(fds[0], c, n);
      if (got <= 0) return false;
      c += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  };
  int head[4] = {};
  bool ok = readAll(head, sizeof head) && readAll(&o.verdictTime, sizeof o.verdictTime);
  o.verdict = static_cast<LevelState::Verdict>(head[0]);
  o.decorationsMoved = head[1];
  o.decorations = head[2];
  o.bodies.resize(ok ? static_cast<size_t>(head[3]) : 0);
  for (Vec2& b : o.bodies) ok = ok && readAll(&b, sizeof b);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(ok && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the play of level " << level << " failed";
  return o;
}

class ReducedMotionPlay : public ::testing::TestWithParam<std::pair<int, const char*>> {
 protected:
  void SetUp() override { SetLogToStderr(false); }
  void TearDown() override { SetLogToStderr(true); }
};

TEST_P(ReducedMotionPlay, SameVerdictAndBodiesWithTheSeaHeldStill) {
  auto [level, ext] = GetParam();
  Outcome moving = PlayAlone(level, ext, false), calm = PlayAlone(level, ext, true);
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
