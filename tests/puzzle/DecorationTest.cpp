// Decorative motion: steady turns, delayed starts, direction taken on enable, scrolling
// patterns, a timed removal and the glide back and forth.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "platform/render/render.h"
#include "puzzle/AutoDestroy.h"
#include "puzzle/PingPongMove.h"
#include "puzzle/Rotateobject.h"
#include "puzzle/Rotator.h"
#include "puzzle/TileOffsetMove.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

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
  s->gameDepended = true;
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
  r->direction = Rotateobject::Direction::anticlockwise;
  Run(1.0);
  EXPECT_NEAR(o->transform().localRotation(), 20.0f, 0.5f);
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
  EXPECT_NEAR(line->textureOffset.x, 30.0f, 0.2f);
  EXPECT_FLOAT_EQ(line->textureOffset.y, 0);

  GameObject* splash = engine().CreateObject("Splash");
  splash->AddComponent<AutoDestroy>();  // the default five seconds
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
  Run(1.02);
  EXPECT_NEAR(o->transform().position().x, 4.0f, 0.15f);
  Run(1.0);
  EXPECT_NEAR(o->transform().position().x, 0.0f, 0.15f);
}

}  // namespace
