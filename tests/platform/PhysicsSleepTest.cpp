// The world's own sleep rule against water that still flows. A pool of heavy drops jitters for
// ever under Box2D's rule; ours must put it to sleep, but never freeze water that is still on
// its way. Each fixture is played with the rule, with Box2D's rule alone (sleepTime 0) and with
// a hastier rule the fixture must catch.
#include "platform/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pf {
namespace {

constexpr float kDt = 0.02f;
constexpr float kDropRadius = 0.135f;  // the shipped drop: 0.45 under the levels' 0.3 scale

void StaticBox(PhysicsWorld& w, Vec2 center, Vec2 half, float angleDeg = 0) {
  BodyId b = w.CreateBody({.type = BodyType::Static, .position = center, .angleDeg = angleDeg});
  ASSERT_TRUE(w.AddBox(b, half, {}, 0).Valid());
}

BodyId WaterDrop(PhysicsWorld& w, Vec2 at) {
  BodyId b = w.CreateBody({.position = at, .gravityScale = 10, .fixedRotation = true});
  w.AddCircle(b, kDropRadius, {}, {.friction = 0.05f, .layer = 9});
  return b;
}

void StepFor(PhysicsWorld& w, float seconds) {
  for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) w.Step(kDt);
}

int CountAwake(const PhysicsWorld& w, const std::vector<BodyId>& ids) {
  return static_cast<int>(std::count_if(ids.begin(), ids.end(), [&](BodyId b) { return w.IsAwake(b); }));
}

PhysicsSettings BoxOnly() {
  PhysicsSettings s;
  s.sleepTime = 0;
  return s;
}

PhysicsSettings SpeedLimitOnly() {
  PhysicsSettings s;
  s.sleepTravel = 1e9f;
  s.sleepSinkSpeed = 1e9f;
  return s;
}

// A settled deep pool: Box2D's rule keeps it awake, ours puts it to sleep within seconds, it
// stays asleep untouched and wakes when something lands on it.
TEST(PhysicsSleepTest, SettledDeepPoolSleepsWithinSecondsAndWakesWhenHit) {
  auto pool = [](PhysicsWorld& w) {
    StaticBox(w, {0, -0.15f}, {2.6f, 0.15f});
    StaticBox(w, {-2.45f, 4}, {0.15f, 4});
    StaticBox(w, {2.45f, 4}, {0.15f, 4});
    std::vector<BodyId> drops;
    for (int i = 0; i < 300; ++i)
      drops.push_back(WaterDrop(w, {-2.1f + 0.3f * static_cast<float>(i % 15), 0.3f + 0.3f * static_cast<float>(i / 15)}));
    return drops;
  };
  PhysicsWorld plain(BoxOnly());
  std::vector<BodyId> plainDrops = pool(plain);
  StepFor(plain, 10.0f);
  EXPECT_GT(CountAwake(plain, plainDrops), 0);

  PhysicsWorld w;
  std::vector<BodyId> drops = pool(w);
  float asleepAt = -1;
  for (int i = 1; i <= 500 && asleepAt < 0; ++i) {
    w.Step(kDt);
    if (CountAwake(w, drops) == 0) asleepAt = static_cast<float>(i) * kDt;
  }
  ASSERT_GT(asleepAt, 0) << "the pool never slept within 10 s";
  EXPECT_LE(asleepAt, 6.0f);
  const uint64_t hash = w.StateHash();
  StepFor(w, 2.0f);
  EXPECT_EQ(w.StateHash(), hash);

  BodyId stone = w.CreateBody({.position = {0, 9}, .gravityScale = 10});
  w.AddCircle(stone, 0.3f, {}, {.density = 3});
  StepFor(w, 0.6f);
  EXPECT_GT(CountAwake(w, drops), 100);
  StepFor(w, 10.0f);
  EXPECT_EQ(CountAwake(w, drops), 0);
  EXPECT_FALSE(w.IsAwake(stone));
}

// A tank whose floor slopes gently to a gap little more than two drops wide: the water jams at
// once, stands nearly still, then seeps on through the gap for seconds before it jams for good.
// Our rule must let it seep as Box2D's own does; the same speed limit with half a second of rest
// and no sinking checks freezes it at the first jam.
TEST(PhysicsSleepTest, WaterSeepingThroughAJammedGapSeepsOn) {
  auto play = [](const PhysicsSettings& s, std::vector<int>* history) {
    PhysicsWorld w(s);
    const float half = 1.5f, gap = 0.7f, slope = 8.0f;
    const float side = (2 * half - gap) / 2;
    StaticBox(w, {-half - 0.15f, 4}, {0.15f, 5});
    StaticBox(w, {half + 0.15f, 4}, {0.15f, 5});
    StaticBox(w, {-half + side / 2, -0.15f}, {side / 2 + 0.1f, 0.15f}, -slope);
    StaticBox(w, {half - side / 2, -0.15f}, {side / 2 + 0.1f, 0.15f}, slope);
    StaticBox(w, {0, -8}, {6, 0.15f});
    std::vector<BodyId> drops;
    for (int i = 0; i < 150; ++i) {
      drops.push_back(WaterDrop(w, {-1.3f + 0.3f * static_cast<float>(i % 9) + 0.01f * static_cast<float>(i / 9 % 2),
                                    0.4f + 0.3f * static_cast<float>(i / 9)}));
    }
    for (int second = 0; second < 14; ++second) {
      StepFor(w, 1.0f);
      int inTank = 0;
      for (BodyId d : drops) inTank += w.Position(d).y > -0.3f;
      history->push_back(inTank);
    }
  };
  std::vector<int> box, ours, quick;
  play(BoxOnly(), &box);
  play(PhysicsSettings{}, &ours);
  PhysicsSettings hasty = SpeedLimitOnly();
  hasty.sleepTime = 0.5f;
  play(hasty, &quick);
  ASSERT_GE(box.front() - box.back(), 8) << "the fixture: water seeps on after the first jam";
  ASSERT_EQ(ours.size(), box.size());
  for (size_t i = 0; i < box.size(); ++i) EXPECT_NEAR(ours[i], box[i], 3) << "after " << i + 1 << " s";
  EXPECT_GE(quick.back(), box.back() + 8) << "the fixture no longer jams";
}

}  // namespace
}  // namespace pf
