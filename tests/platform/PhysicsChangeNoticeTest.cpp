// The physics service looks only at what changed (the transform change notice, MarkChanged,
// setters and the engine's events): with nothing changed it does no per-body work, and every
// kind of change code makes to a sleeping body still reaches the world and wakes what it should.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_service.h"

using namespace pf;

namespace {

// A ball (child of a holder) asleep on a floor with a static body of its own, a pin
// (kinematic) off to the side, and an object without physics.
struct Scene {
  // Every check goes from these objects to the world through a body handle, so it sees what the
  // simulation holds and not just what a transform says. The components are looked up anew at each
  // call.
  GameObject* holder = nullptr;
  GameObject* ball = nullptr;
  GameObject* floor = nullptr;
  GameObject* pin = nullptr;
  GameObject* decor = nullptr;
  Rigidbody2D* ballBody() const { return ball->GetComponent<Rigidbody2D>(); }
  BoxCollider2D* floorBox() const { return floor->GetComponent<BoxCollider2D>(); }
  bool BallAwake() const { return Physics().IsAwake(ballBody()->body()); }
  Vec2 BallInWorld() const { return Physics().Position(ballBody()->body()); }
};

// A frame of 1/50 s is as long as the 0.02 s fixed step, so each frame runs one step and the
// counters read after it describe that step alone.
void Step(int frames) {
  for (int i = 0; i < frames; ++i) engine().Frame(1.0f / 50);
}

class PhysicsChangeNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SetLogToStderr(false);
    InstallPhysics();
    s.holder = engine().CreateObject("Holder");
    s.ball = engine().CreateObject("Ball", s.holder);
    // The holder stands at the origin, so this is also the world position. With radius 0.5 the
    // ball's lowest point is at y 0, exactly the top of the floor (centre -0.5, height 1), and it
    // starts at rest.
    s.ball->transform().SetLocalPosition({0, 0.5f, 0});
    s.ball->AddComponent<Rigidbody2D>();
    s.ball->AddComponent<CircleCollider2D>()->radius = 0.5f;
    s.floor = engine().CreateObject("Floor");
    s.floor->transform().SetPosition({0, -0.5f, 0});
    s.floor->AddComponent<BoxCollider2D>()->size = {6, 1};
    s.pin = engine().CreateObject("Pin");
    // The floor ends at x 3, so nothing done to the ball or the floor touches the pin.
    s.pin->transform().SetPosition({10, 0, 0});
    s.pin->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    s.pin->AddComponent<BoxCollider2D>();
    s.decor = engine().CreateObject("Decor");
    // Sleep is not asked about in the first 10 steps, and 300 steps (6 s) are the limit. A ball
    // that stays awake then fails the assertion at the start of a test instead of hanging here.
    for (int i = 0; i < 300 && (i < 10 || s.BallAwake()); ++i) Step(1);
  }
  void TearDown() override {
    Engine::Get().Reset();
    SetLogToStderr(true);
  }
  Scene s;
};

TEST_F(PhysicsChangeNoticeTest, NothingChangedMeansNoPerBodyWork) {
  ASSERT_FALSE(s.BallAwake());
  for (int i = 0; i < 20; ++i) {
    // Odd steps carry a transform change that concerns no body and even steps carry none, so both
    // must cost the service nothing.
    if (i % 2) s.decor->transform().SetPosition({float(i), 0, 0});  // no physics below it
    Step(1);
    PhysicsService::StepWork w = PhysicsService::Get().LastStepWork();
    EXPECT_EQ(w.bodies, 0u) << "step " << i;
    EXPECT_EQ(w.colliders, 0u) << "step " << i;
    EXPECT_EQ(w.writtenBack, 0u) << "step " << i;
  }
  EXPECT_FALSE(s.BallAwake());
  EXPECT_NEAR(s.BallInWorld().y, 0.5f, 0.02f);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The change runs on a sleeping scene.
struct ChangeCase {
  const char* name;
  std::function<void(Scene&)> change;
  std::function<void(const Scene&)> check;  // after one fixed step
};

const ChangeCase kChanges[] = {
    {"BallMovedByCode",
     [](Scene& s) { s.ball->transform().SetPosition({1, 3, 0}); },
     [](const Scene& s) {
       // Only gravity acts after the teleport, so x must stay exact while y may already have
       // dropped.
       EXPECT_NEAR(s.BallInWorld().x, 1, 1e-4f);
       EXPECT_LT(s.BallInWorld().y, 3.0f);  // teleported, then fell for a step
       EXPECT_TRUE(s.BallAwake());
     }},
    {"ParentMoved",
     [](Scene& s) { s.holder->transform().SetPosition({-2, 1, 0}); },
     [](const Scene& s) {
       // The ball's local offset is kept under the holder, so it lands at x -2. Its y is left out
       // because it starts to fall in the same step.
       EXPECT_NEAR(s.BallInWorld().x, -2, 1e-4f);
       EXPECT_TRUE(s.BallAwake());
     }},
    {"BodyTypeWritten",
     [](Scene& s) {
       s.ballBody()->bodyType = RigidbodyType2D::Kinematic;
       // A plain field write tells the service nothing; the mark is what makes the next step read
       // it. The cases below that write fields need it for the same reason.
       s.ballBody()->MarkChanged();
     },
     [](const Scene& s) { EXPECT_EQ(Physics().Type(s.ballBody()->body()), BodyType::Kinematic); }},
    {"GravityWrittenAndWoken",
     [](Scene& s) {
       s.ballBody()->gravityScale = -1;
       s.ballBody()->MarkChanged();
       // The rise alone would not prove the new gravity: the normal pull takes only about 0.2 off
       // this 0.5 in one step. That is why the scale is also read from the world.
       s.ballBody()->SetVelocity({0, 0.5f});  // wakes it
     },
     [](const Scene& s) {
       EXPECT_FLOAT_EQ(Physics().GravityScale(s.ballBody()->body()), -1);
       EXPECT_GT(s.BallInWorld().y, 0.5f);
     }},
    {"AngularDragWrittenAndSpun",
     [](Scene& s) {
       s.ballBody()->angularDrag = 50;
       s.ballBody()->MarkChanged();
       // Without the drag about 340 of these 360 would be left after the step, well above the 250
       // that the check allows.
       s.ballBody()->SetAngularVelocity(360);  // wakes it
     },
     // Floor friction alone takes ~20 deg/s off in a step; the drag takes more than half.
     [](const Scene& s) { EXPECT_LT(std::fabs(s.ballBody()->angularVelocity()), 250.0f); }},
    {"SimulatedOff",
     [](Scene& s) {
       s.ballBody()->simulated = false;
       s.ballBody()->MarkChanged();
     },
     [](const Scene& s) { EXPECT_FALSE(Physics().IsBodyEnabled(s.ballBody()->body())); }},
    {"FloorNarrowed",
     [](Scene& s) {
       s.floorBox()->size = {0.2f, 1};
       // The box now spans x 2.9 to 3.1, which leaves nothing under the ball at x 0.
       s.floorBox()->offset = {3, 0};
       s.floorBox()->MarkChanged();
     },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"FloorScaledAway",
     [](Scene& s) { s.floor->transform().SetLocalScale({0.01f, 1, 1}); },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"FloorMoved",
     [](Scene& s) { s.floor->transform().SetPosition({0, -3, 0}); },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"FloorColliderDisabled",
     [](Scene& s) { s.floorBox()->SetEnabled(false); },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"FloorColliderRemoved",
     [](Scene& s) { engine().Destroy(s.floorBox()); },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"FloorSetInactive",
     [](Scene& s) { s.floor->SetActive(false); },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"FloorDestroyed",
     [](Scene& s) { Destroy(s.floor); },
     [](const Scene& s) { EXPECT_TRUE(s.BallAwake()); }},
    {"BallSetInactive",
     [](Scene& s) { s.ball->SetActive(false); },
     [](const Scene& s) { EXPECT_FALSE(Physics().IsBodyEnabled(s.ballBody()->body())); }},
    {"ColliderAddedToTheBall",
     [](Scene& s) {
       GameObject* o = engine().CreateObject("Bump", s.ball);
       o->transform().SetLocalPosition({0, 0.6f, 0});
       o->AddComponent<CircleCollider2D>()->radius = 0.3f;  // on the ball's body, above it
     },
     [](const Scene& s) {
       EXPECT_EQ(Physics().CollidersOf(s.ballBody()->body()).size(), 2u);
       // Mass here equals area: π × (0.5² + 0.3²) is about 1.068. The overlap of the two circles
       // counts twice.
       EXPECT_NEAR(Physics().Mass(s.ballBody()->body()), 3.14159f * (0.25f + 0.09f), 1e-3f);
     }},
    {"BodyAddedToTheFloor",
     [](Scene& s) {
       auto* rb = s.floor->AddComponent<Rigidbody2D>();
       // As in SetUp, a component that has not been through a step yet has its fields written
       // without a mark.
       rb->bodyType = RigidbodyType2D::Kinematic;
       rb->MovePosition({0, -2});
     },
     [](const Scene& s) {
       auto* rb = s.floor->GetComponent<Rigidbody2D>();
       EXPECT_EQ(Physics().Type(rb->body()), BodyType::Kinematic);
       // The floor started at -0.5, so being lower shows that the new body took the move within
       // its first step.
       EXPECT_LT(Physics().Position(rb->body()).y, -0.5f);
       EXPECT_TRUE(s.BallAwake());
     }},
    {"PinMovedByCode",
     [](Scene& s) { s.pin->transform().SetPosition({10, 4, 0}); },
     [](const Scene& s) {
       EXPECT_NEAR(Physics().Position(s.pin->GetComponent<Rigidbody2D>()->body()).y, 4, 1e-4f);
     }},
};

// Deriving from the fixture gives each case a fresh scene that has already fallen asleep.
class PhysicsChangeCaseTest : public PhysicsChangeNoticeTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PhysicsChangeCaseTest, ChangeToASleepingSceneReachesTheWorld) {
  ASSERT_FALSE(s.BallAwake());
  // This quiet step proves that no work was pending, so whatever the next step shows comes from
  // the change alone.
  Step(1);
  ASSERT_EQ(PhysicsService::Get().LastStepWork().bodies, 0u);
  GetParam().change(s);
  Step(1);
  GetParam().check(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsChangeCaseTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#ifndef NDEBUG
namespace {
// Debug builds check every step that no designer field was written without its mark.
TEST_F(PhysicsChangeNoticeTest, DebugBuildsStopAtAFieldWrittenWithoutMark) {
  // In this style the child process runs the test again from its start, which avoids forking while
  // other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto writeUnmarked = [this] {
    // EXPECT_DEATH matches its pattern against the child's stderr, and SetUp turned logging to
    // stderr off.
    SetLogToStderr(true);
    s.floorBox()->size = {1, 1};
    Step(1);
  };
  EXPECT_DEATH(writeUnmarked(), "written without MarkChanged");
}
}  // namespace
#endif
