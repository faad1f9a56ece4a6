// The world's own sleep rule against water that still flows. A pool of heavy drops jitters for
// ever under Box2D's rule; ours must put it to sleep, but never freeze water that is still on
// its way. Each fixture is played with the rule, with Box2D's rule alone (sleepTime 0) and with
// a hastier rule the fixture must catch.
#include "platform/physics/physics_world.h"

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

BodyId WaterDrop(PhysicsWorld& w, Vec2 at, float gravityScale = 10) {
  BodyId b = w.CreateBody({.position = at, .gravityScale = gravityScale, .fixedRotation = true});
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

// A scene as laid out, or turned as a whole (gravity with it), or upside down with gravity
// reversed and the drops' gravity scale negated: what counts as below must follow.
struct Frame {
  const char* what;
  float turnDeg = 0;
  bool flipped = false;
  Vec2 Turn(Vec2 p) const {
    const float c = std::cos(turnDeg * kDeg2Rad), s = std::sin(turnDeg * kDeg2Rad);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
  }
  Vec2 Local(Vec2 p) const {
    const float c = std::cos(turnDeg * kDeg2Rad), s = std::sin(turnDeg * kDeg2Rad);
    return {c * p.x + s * p.y, -s * p.x + c * p.y};
  }
  PhysicsSettings In(PhysicsSettings s) const {
    s.gravity = Turn({0, flipped ? 9.81f : -9.81f});
    return s;
  }
  void Box(PhysicsWorld& w, Vec2 center, Vec2 half, float angleDeg = 0) const {
    StaticBox(w, Turn(center), half, angleDeg + turnDeg);
  }
  BodyId Drop(PhysicsWorld& w, Vec2 at) const { return WaterDrop(w, Turn(at), flipped ? -10.0f : 10.0f); }
};

// The speed limit with half a second of rest, no sinking checks, no wait over a gap.
PhysicsSettings HastyAfterHalfASecond() {
  PhysicsSettings s = SpeedLimitOnly();
  s.sleepTime = 0.5f;
  s.hangTime = 0;
  return s;
}

// Our rule without the longer wait over a gap.
PhysicsSettings NoWaitOverAGap() {
  PhysicsSettings s;
  s.hangTime = 0;
  return s;
}

// The longer wait is for water over a gap only: a settled pool, whichever way it lies, has
// something under every drop and sleeps exactly when it would without the wait.
TEST(PhysicsSleepTest, SettledHeapSleepsAsSoonWithTheWaitOverAGap) {
  const Frame frames[] = {{"as laid out"}, {"turned 90 degrees", 90}, {"turned -35 degrees", -35},
                          {"upside down, negative scale", 0, true}};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    auto asleepAt = [&f](const PhysicsSettings& s) {
      PhysicsWorld w(f.In(s));
      // A heap on a floor too wide for it to reach the ends: its flanks and top are open, so a
      // look the wrong way finds space.
      f.Box(w, {0, -0.15f}, {8, 0.15f});
      std::vector<BodyId> drops;
      for (int i = 0; i < 200; ++i)
        drops.push_back(f.Drop(w, {-2.1f + 0.3f * static_cast<float>(i % 15), 0.3f + 0.3f * static_cast<float>(i / 15)}));
      for (int i = 1; i <= 500; ++i) {
        w.Step(kDt);
        if (CountAwake(w, drops) == 0) return static_cast<float>(i) * kDt;
      }
      return -1.0f;
    };
    const float ours = asleepAt(PhysicsSettings{});
    ASSERT_GT(ours, 0) << "the heap never slept within 10 s";
    EXPECT_EQ(ours, asleepAt(NoWaitOverAGap()));
  }
}

// A tank whose floor slopes gently to a gap little more than two drops wide: the water jams at
// once, stands nearly still, then seeps on through the gap for seconds. Our rule must let it
// run on as Box2D's own does, second by second; each fixture also names a hastier rule that
// freezes it at the jam, so the fixture can fail. Turned, the same tank jams differently (the
// flow is chaotic), so those cases have their own gap and slope, picked where Box2D drains a
// jam that our rule without the wait freezes.
struct SeepCase {
  Frame frame;
  float gap, slope;
  PhysicsSettings hasty;
};

std::vector<int> PlayTank(const PhysicsSettings& s, const SeepCase& c) {
  const Frame& f = c.frame;
  PhysicsWorld w(f.In(s));
  const float half = 1.5f;
  const float side = (2 * half - c.gap) / 2;
  f.Box(w, {-half - 0.15f, 4}, {0.15f, 5});
  f.Box(w, {half + 0.15f, 4}, {0.15f, 5});
  f.Box(w, {-half + side / 2, -0.15f}, {side / 2 + 0.1f, 0.15f}, -c.slope);
  f.Box(w, {half - side / 2, -0.15f}, {side / 2 + 0.1f, 0.15f}, c.slope);
  f.Box(w, {0, -8}, {6, 0.15f});
  std::vector<BodyId> drops;
  for (int i = 0; i < 150; ++i) {
    drops.push_back(f.Drop(w, {-1.3f + 0.3f * static_cast<float>(i % 9) + 0.01f * static_cast<float>(i / 9 % 2),
                               0.4f + 0.3f * static_cast<float>(i / 9)}));
  }
  std::vector<int> inTankEachSecond;
  for (int second = 0; second < 14; ++second) {
    StepFor(w, 1.0f);
    int inTank = 0;
    for (BodyId d : drops) inTank += f.Local(w.Position(d)).y > -0.3f;
    inTankEachSecond.push_back(inTank);
  }
  return inTankEachSecond;
}

TEST(PhysicsSleepTest, WaterSeepingThroughAJammedGapSeepsOn) {
  const SeepCase cases[] = {
      // Seeps on after a moment's jam; a speed limit with half a second of rest freezes it.
      {{"short jam"}, 0.7f, 8.0f, HastyAfterHalfASecond()},
      // Stands at 99 drops for about 3 s, then drains to the last drop; without the wait over
      // the gap the jam sleeps for good.
      {{"long jam"}, 0.8f, 9.0f, NoWaitOverAGap()},
      {{"long jam, upside down, negative scale", 0, true}, 0.8f, 9.0f, NoWaitOverAGap()},
      {{"jam, gravity sideways", 90}, 0.85f, 8.0f, NoWaitOverAGap()},
      {{"jam, gravity slanted", -35}, 0.75f, 8.0f, NoWaitOverAGap()},
      {{"jam, gravity slanted the other way", 30}, 0.8f, 8.0f, NoWaitOverAGap()},
  };
  for (const SeepCase& c : cases) {
    SCOPED_TRACE(c.frame.what);
    const std::vector<int> box = PlayTank(BoxOnly(), c);
    const std::vector<int> ours = PlayTank(PhysicsSettings{}, c);
    const std::vector<int> quick = PlayTank(c.hasty, c);
    ASSERT_GE(box.front() - box.back(), 8) << "the fixture: water seeps on after the first jam";
    ASSERT_EQ(ours.size(), box.size());
    for (size_t i = 0; i < box.size(); ++i) EXPECT_NEAR(ours[i], box[i], 3) << "after " << i + 1 << " s";
    EXPECT_GE(quick.back(), box.back() + 8) << "the fixture no longer jams";
  }
}

}  // namespace
}  // namespace pf
