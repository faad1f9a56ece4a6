// Decorative motion: steady turns, delayed starts, direction taken on enable, scrolling
// patterns, a timed removal, the glide back and forth, and all of it held by reduced motion.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "game/ReducedMotion.h"
#include "platform/physics/physics.h"
#include "platform/render/object_tweens.h"
#include "platform/render/render_animator.h"
#include "platform/render/render.h"
#include "puzzle/AutoDestroy.h"
#include "puzzle/PingPongMove.h"
#include "puzzle/Rotateobject.h"
#include "puzzle/Rotator.h"
#include "puzzle/TileOffsetMove.h"
#include "shell/LoopScaleTweenAnim.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// No test here starts a level, so what moves is driven by its own component as frames run; Run
// advances the scene by the given number of seconds.
class DecorationTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InstallGameServices(true);
  }
};

TEST_F(DecorationTest, ARotatorWaitsItsDelayThenTurnsFiftyDegreesPerSecondPerSpeed) {
  GameObject* o = engine().CreateObject("Bubble");
  auto* r = o->AddComponent<Rotator>();
  r->beginDelay = 2;
  GameObject* still = engine().CreateObject("Still");
  auto* s = still->AddComponent<Rotator>();
  // With no level running, this one has to stay at 0 for the whole four seconds of the test.
  s->gameDepended = true;
  // Stops a tenth of a second short of the delay, so the angle must still be exactly 0. The next
  // run ends at 3.0 seconds, one second past the delay, which gives 50 degrees; the tolerance of 2
  // degrees equals 0.04 seconds of turning.
  Run(1.9);
  EXPECT_FLOAT_EQ(o->transform().localRotation(), 0);
  Run(1.1);
  EXPECT_NEAR(o->transform().localRotation(), 50.0f, 2.0f);  // about one second of turning
  Run(1.0);
  EXPECT_NEAR(o->transform().localRotation(), 100.0f, 2.0f);
  EXPECT_FLOAT_EQ(still->transform().localRotation(), 0);
}

TEST_F(DecorationTest, ARotateobjectTakesANewDirectionOnlyWhenEnabledAgain) {
  GameObject* o = engine().CreateObject("Gear");
  auto* r = o->AddComponent<Rotateobject>();
  r->speed = 10;
  Run(1.0);
  EXPECT_NEAR(o->transform().localRotation(), 10.0f, 0.5f);
  // Written while the object is active, so it has no effect yet: the next second carries the angle
  // on from 10 to 20.
  r->direction = Rotateobject::Direction::anticlockwise;
  Run(1.0);
  EXPECT_NEAR(o->transform().localRotation(), 20.0f, 0.5f);
  // Switching off and on again makes the component take up the new direction. The third second
  // then turns back from 20 to 10 rather than on to 30.
  o->SetActive(false);
  o->SetActive(true);
  Run(1.0);
  EXPECT_NEAR(o->transform().localRotation(), 10.0f, 0.5f);
}

TEST_F(DecorationTest, ATileOffsetKeepsGrowingAndAnAutoDestroyLeavesOnTime) {
  GameObject* weed = engine().CreateObject("Current");
  auto* line = weed->AddComponent<LineRenderer>();
  auto* t = weed->AddComponent<TileOffsetMove>();
  t->speed = 3;
  Run(10.0);
  // Three per second for ten seconds gives 30. The offset is expected to grow without being
  // wrapped into the range 0 to 1.
  EXPECT_NEAR(line->textureOffset.x, 30.0f, 0.2f);
  EXPECT_FLOAT_EQ(line->textureOffset.y, 0);

  GameObject* splash = engine().CreateObject("Splash");
  splash->AddComponent<AutoDestroy>();  // the default five seconds
  // The Ref turns empty once the object is destroyed, which the raw pointer could not show. The
  // checks fall at 4.9 and 5.1 seconds, either side of the removal.
  Ref<GameObject> ref = splash;
  Run(4.9);
  EXPECT_TRUE(ref.get());
  Run(0.2);
  EXPECT_FALSE(ref.get());
}

TEST_F(DecorationTest, APingPongMoveGlidesToItsEndAndBack) {
  GameObject* o = engine().CreateObject("Fish");
  auto* p = o->AddComponent<PingPongMove>();
  p->endVal = 4;
  p->duration = 1;
  // One leg lasts a second, so this stops just after the turn at x = 4 and the next run stops just
  // after the return to 0. The tolerance covers the short way already travelled on the new leg.
  Run(1.02);
  EXPECT_NEAR(o->transform().position().x, 4.0f, 0.15f);
  Run(1.0);
  EXPECT_NEAR(o->transform().position().x, 0.0f, 0.15f);
}

// With reduced motion on, every kind of decoration and the punch of a screen effect stand
// still (a turning body that collides is part of the puzzle and keeps turning); off again,
// they all move once more.
TEST_F(DecorationTest, ReducedMotionHoldsDecorationsAndPunchesStillUntilItIsOff) {
  // Set before anything is created, so the components also start up under the setting.
  ReducedMotion::Set(true);
  struct Pose {
    float x, rotation, scale, offset;
    // Compares the floats exactly: while the setting is on, even the smallest drift counts as
    // movement.
    bool operator==(const Pose&) const = default;
  };
  auto pose = [](GameObject* o) {
    auto* line = o->GetComponent<LineRenderer>();
    return Pose{o->transform().position().x, o->transform().localRotation(), o->transform().localScale().x,
                line ? line->textureOffset.x : 0.0f};
  };
  std::vector<std::pair<const char*, GameObject*>> decorations;
  auto make = [&](const char* name) {
    GameObject* o = engine().CreateObject(name);
    decorations.push_back({name, o});
    return o;
  };
  make("Rotator")->AddComponent<Rotator>();
  make("Rotateobject")->AddComponent<Rotateobject>()->speed = 30;
  GameObject* ripple = make("TileOffsetMove");
  ripple->AddComponent<LineRenderer>();
  ripple->AddComponent<TileOffsetMove>();
  make("PingPongMove")->AddComponent<PingPongMove>()->endVal = 3;
  make("LoopScaleTweenAnim")->AddComponent<LoopScaleTweenAnim>();
  auto* leaf = make("Animator wiggle")->AddComponent<Animator>();
  AnimatorState sway;
  // The state applies while Still is false, so the SetBool below puts the sway in force and the
  // leaf would wiggle if nothing held it.
  sway.parameter = "Still";
  sway.value = false;
  sway.wiggleDegrees = 9;
  sway.wiggleRate = 0.5f;
  leaf->states.push_back(sway);
  leaf->SetBool("Still", false);
  // Left out of the decorations list because its collider makes it part of the puzzle, and it is
  // expected to keep turning.
  GameObject* gear = engine().CreateObject("Gear");  // a body of the puzzle
  gear->AddComponent<CircleCollider2D>();
  gear->AddComponent<Rotator>();

  std::vector<Pose> start;
  for (auto& [name, o] : decorations) start.push_back(pose(o));
  GameObject* star = engine().CreateObject("Star");
  PlayTween(PunchScale(star, {0.6f, 0.6f, 0.6f}, 0.45f, 4, 0.8f));
  float punched = 0;
  for (int f = 0; f < 120; ++f) {
    engine().Frame(1.0f / 60);
    // A punch ends back at scale 1, so looking only at the end would miss it. The largest distance
    // from 1 over all 120 frames is kept instead.
    punched = std::max(punched, std::fabs(star->transform().localScale().x - 1));
  }
  for (size_t i = 0; i < decorations.size(); ++i)
    EXPECT_TRUE(pose(decorations[i].second) == start[i]) << decorations[i].first << " moved";
  EXPECT_LT(punched, 1e-4f);
  EXPECT_GT(std::fabs(gear->transform().localRotation()), 50.0f);

  ReducedMotion::Set(false);
  Run(0.6);
  for (size_t i = 0; i < decorations.size(); ++i)
    EXPECT_FALSE(pose(decorations[i].second) == start[i]) << decorations[i].first << " still after the setting is off";
  // The maximum is still below 0.0001 from the first punch, so a value above 0.1 can only come
  // from this second one. Thirty frames are half a second, enough for its 0.45 seconds.
  PlayTween(PunchScale(star, {0.6f, 0.6f, 0.6f}, 0.45f, 4, 0.8f));
  for (int f = 0; f < 30; ++f) {
    engine().Frame(1.0f / 60);
    punched = std::max(punched, std::fabs(star->transform().localScale().x - 1));
  }
  EXPECT_GT(punched, 0.1f);
}

}  // namespace
