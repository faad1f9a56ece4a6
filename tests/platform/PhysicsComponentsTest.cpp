/*
 * Plays small scenes through engine frames and checks what bodies, colliders, triggers, contact
 * callbacks and point queries do as game code sees them. The fixture starts a fresh run for each
 * test and its helpers build the objects; a test then advances time with Run and reads transforms,
 * ContactLog entries or the physics world. Frames last 1/60 s but the world steps every 0.02 s, so
 * a change often needs two frames before it can be seen. The engine, layer table, asset directory
 * and log settings are shared between tests, which is why they are put back at the end. The
 * parameterised tests at the bottom let piles of drops fall asleep on a support and then move it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_service.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// Records the contact callbacks its object receives.
struct ContactLog : Component {
  // Entries stand in the order the callbacks came, so comparing the whole list also catches a
  // callback delivered twice.
  std::vector<std::string> log;
  std::vector<std::string>* sink = nullptr;  // outlives the object
  // Makes the collision callback destroy the other object while contacts are still being
  // delivered.
  bool destroyOther = false;
  // Taken inside the callback, because afterwards it could not be told whether the transform had
  // been written before or after the call.
  Vec2 ownPositionAtCall;
  Collision2D last;
  void OnCollisionEnter2D(const Collision2D& c) override {
    log.push_back("hit " + c.otherObject->name);
    // The log goes away with this component, so a test that expects the object to be destroyed
    // reads the sink instead.
    if (sink) sink->push_back(log.back());
    last = c;
    ownPositionAtCall = transform().position().xy();
    if (destroyOther) Destroy(c.otherObject);
  }
  void OnTriggerEnter2D(Collider2D* other) override { log.push_back("enter " + other->gameObject()->name); }
};
PF_REGISTER_COMPONENT(ContactLog) {}

class PhysicsComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SetLogToStderr(false);
    // Tests search the history for messages, which must be their own and not those of an earlier
    // test.
    ClearLogHistory();
    InstallPhysics();
    // Ignored layer pairs can be left over from elsewhere, so they are reset both before and after
    // each test.
    Physics().ResetLayerCollisions();
  }
  void TearDown() override {
    Engine::Get().Reset();
    // One test points the engine at a temporary directory. Restoring it here works even when that
    // test stops early.
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    Physics().ResetLayerCollisions();
    SetLogToStderr(true);
  }
  static void Run(float seconds) {
    // Rounded and not cut off: 2.0f / 60 times 60 may come out just under 2, and truncating would
    // lose a frame. Run(0.05f) gives 3 frames.
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) engine().Frame(1.0f / 60);
  }
  static GameObject* Make(const std::string& name, Vec2 pos, GameObject* parent = nullptr) {
    GameObject* g = engine().CreateObject(name, parent);
    // With a parent the position is local to it, without one it is in the world.
    if (parent) g->transform().SetLocalPosition(pos);
    else g->transform().SetPosition(pos);
    return g;
  }
  static GameObject* Ball(const std::string& name, Vec2 pos, float r = 0.5f) {
    GameObject* g = Make(name, pos);
    g->AddComponent<Rigidbody2D>();
    // The radius is written after the component was added, so the shape takes it over at the next
    // fixed step.
    g->AddComponent<CircleCollider2D>()->radius = r;
    return g;
  }
  static GameObject* Box(const std::string& name, Vec2 pos, Vec2 size, bool trigger = false) {
    GameObject* g = Make(name, pos);
    auto* b = g->AddComponent<BoxCollider2D>();
    b->size = size;
    b->SetTrigger(trigger);
    return g;
  }
  // Builds objects from JSON text as the loader does. On failure it returns an empty list and, if
  // asked, the error.
  static std::vector<GameObject*> Load(const std::string& json, std::string* err = nullptr) {
    std::vector<GameObject*> roots;
    std::string e;
    if (!BuildObjectsFromJson(json, "test.json", engine().LiveSceneId(), false, roots, e)) {
      if (err) *err = e;
      return {};
    }
    // Objects join the scene only after the whole text was built, and all roots are added before
    // any goes live. A failed load therefore leaves nothing in the world.
    for (GameObject* r : roots) engine().AddRoot(r);
    engine().GoLive(roots);
    return roots;
  }
};

TEST_F(PhysicsComponentsTest, BodyFallsUnderGravityAndItsTransformFollows) {
  GameObject* ball = Ball("Ball", {0, 10});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  Run(1.0f);
  float y = ball->transform().position().y;
  // One second of fall covers 4.905, so y should be near 5.095.
  EXPECT_NEAR(y, 10 - 0.5f * 9.81f, 0.3f);  // free fall, a fixed step's worth of slack
  EXPECT_FLOAT_EQ(y, rb->position().y);
  EXPECT_LT(rb->velocity().y, -9.0f);

  // It lands on a static box (which got a body of its own) and stays on it.
  Box("Floor", {0, 0}, {20, 1});
  Run(3.0f);
  // The floor's top is at 0.5 and the radius is 0.5, which puts the resting centre at 1.
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
  EXPECT_EQ(Physics().BodyCount(), 2u);
}

TEST_F(PhysicsComponentsTest, FastHeavyDropDoesNotFallThroughAThinPin) {
  // Water drops use gravity scale 10; a 0.2-thick pin must still hold them.
  Box("Pin", {0, 0}, {4, 0.2f});
  // Falling from 15 at 98.1 m/s² the drop reaches about 54 m/s. That is more than 1 unit per fixed
  // step, five times the pin's thickness, so checking positions only at the ends of steps would
  // miss it.
  GameObject* drop = Ball("Drop", {0, 15}, 0.12f);
  drop->GetComponent<Rigidbody2D>()->SetGravityScale(10);
  Run(3.0f);
  EXPECT_NEAR(drop->transform().position().y, 0.1f + 0.12f, 0.05f);
}

TEST_F(PhysicsComponentsTest, ColliderOnChildAttachesToTheParentBody) {
  GameObject* fish = Make("Fish", {0, 3});
  auto* rb = fish->AddComponent<Rigidbody2D>();
  auto* log = fish->AddComponent<ContactLog>();
  GameObject* fin = Make("Fin", {1, 0}, fish);
  auto* fc = fin->AddComponent<CircleCollider2D>();
  fc->radius = 0.25f;
  Box("Floor", {0, 0}, {20, 1});

  // Attachment is settled as the components are added; no frame has run yet.
  EXPECT_EQ(fc->attachedRigidbody(), rb);
  ASSERT_EQ(fc->ids().size(), 1u);
  EXPECT_EQ(Physics().BodyOf(fc->ids()[0]), rb->body());
  EXPECT_EQ(Physics2D::OverlapPoint({1, 3}), fc);

  Run(2.0f);
  // The fin rests on the floor, its centre 1 to the right of the body, and the body's object
  // heard of the contact of its child's collider.
  EXPECT_NEAR(fin->transform().position().y, 0.75f, 0.05f);
  EXPECT_NEAR(fin->transform().position().x, 1.0f, 0.05f);
  EXPECT_EQ(log->log, (std::vector<std::string>{"hit Floor"}));

  // Without the body the collider falls back to a static body of its own and stays put.
  engine().Destroy(rb);
  // Gives the removal time to take effect before the new static body is looked at.
  Run(0.1f);
  EXPECT_EQ(fc->attachedRigidbody(), nullptr);
  ASSERT_EQ(fc->ids().size(), 1u);
  EXPECT_EQ(Physics().Type(Physics().BodyOf(fc->ids()[0])), BodyType::Static);
  // Measured after the switch, so the exact comparison below tests only that the static collider
  // does not drift.
  Vec2 at = fin->transform().position().xy();
  Run(1.0f);
  EXPECT_EQ(fin->transform().position().xy(), at);
  EXPECT_EQ(Physics2D::OverlapPoint(at), fc);
}

TEST_F(PhysicsComponentsTest, BodyAddedAfterItsColliderTakesTheColliderOver) {
  GameObject* g = Make("Late", {0, 5});
  auto* c = g->AddComponent<CircleCollider2D>();
  // Until a Rigidbody2D appears, the collider hangs on a static body made for it alone.
  EXPECT_EQ(Physics().Type(Physics().BodyOf(c->ids()[0])), BodyType::Static);
  auto* rb = g->AddComponent<Rigidbody2D>();
  EXPECT_EQ(c->attachedRigidbody(), rb);
  EXPECT_EQ(Physics().BodyOf(c->ids()[0]), rb->body());
  EXPECT_EQ(Physics().BodyCount(), 1u);  // the collider's own static body is gone
  Run(0.5f);
  // Half a second of fall covers about 1.2 from a height of 5, so the old collider now moves with
  // the new body.
  EXPECT_LT(g->transform().position().y, 4.0f);
}

TEST_F(PhysicsComponentsTest, ScaleOfTheObjectScalesTheShape) {
  GameObject* g = Make("Big", {0, 0});
  g->transform().SetLocalScale({2, -3, 1});
  g->AddComponent<CircleCollider2D>()->radius = 0.5f;  // radius × max |scale| = 1.5
  // The larger factor wins and its sign is dropped: 1.4 lies inside the radius of 1.5 and 1.6
  // outside.
  EXPECT_NE(Physics2D::OverlapPoint({1.4f, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({1.6f, 0}), nullptr);
  // A scale changed at run time reshapes it.
  g->transform().SetLocalScale({1, 1, 1});
  Run(0.05f);
  EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0}), nullptr);
  EXPECT_NE(Physics2D::OverlapPoint({0.4f, 0}), nullptr);
}

TEST_F(PhysicsComponentsTest, ShrinkingDropIsNotReportedAgainByTheTriggerItSitsIn) {
  // A drop that shrinks over its life (its shape rebuilt now and then) sits in the goal: the
  // goal does not hear of it twice, and the shape does get smaller.
  GameObject* floor = Box("Floor", {0, 0}, {20, 1});
  auto* floorLog = floor->AddComponent<ContactLog>();
  // The goal spans y 0.5 to 2.5, right on top of the floor, so the drop starts inside it and also
  // rests inside it.
  GameObject* goal = Box("Goal", {0, 1.5f}, {4, 2}, true);
  auto* goalLog = goal->AddComponent<ContactLog>();
  GameObject* drop = Ball("Drop", {0, 1.5f}, 0.4f);
  Run(1.0f);
  ASSERT_EQ(goalLog->log, (std::vector<std::string>{"enter Drop"}));
  ASSERT_EQ(floorLog->log, (std::vector<std::string>{"hit Drop"}));
  for (int i = 0; i < 60; ++i) {
    // The factor goes from about 0.99 down to 0.5 over 60 frames, so the radius ends at 0.2.
    float k = 1 - 0.5f * static_cast<float>(i + 1) / 60;
    drop->transform().SetLocalScale({k, k, 0});
    // A frame after each change lets the service rebuild the shape in between instead of seeing
    // only the final scale.
    engine().Frame(1.0f / 60);
  }
  Run(0.5f);
  EXPECT_EQ(goalLog->log, (std::vector<std::string>{"enter Drop"}));
  // The floor is touched anew: each shrink lifts the drop off it and it drops back.
  EXPECT_NEAR(drop->transform().position().y, 0.5f + 0.2f, 0.03f);  // resting with half the radius
}

TEST_F(PhysicsComponentsTest, StaticColliderFollowsATransformMovedByCode) {
  GameObject* pin = Box("Pin", {0, 0}, {2, 0.4f});
  GameObject* ball = Ball("Ball", {0, 1});
  Run(1.0f);
  EXPECT_NEAR(ball->transform().position().y, 0.7f, 0.05f);  // resting on the pin

  pin->transform().SetPosition({5, 0});
  Run(2.0f / 60);  // the next fixed step
  EXPECT_NE(Physics2D::OverlapPoint({5, 0}), nullptr);
  // The ball's lowest point was at 0.2 and it has hardly begun to fall, so only a pin left behind
  // could be found here.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  Run(1.0f);
  EXPECT_LT(ball->transform().position().y, -2.0f);  // the pin is out of the way
}

TEST_F(PhysicsComponentsTest, DynamicBodyMovedByCodeIsTeleported) {
  GameObject* ball = Ball("Ball", {0, 0});
  // Without gravity nothing else moves the ball, which allows the exact comparison below.
  ball->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Run(0.1f);
  ball->transform().SetPosition({7, 3});
  Run(2.0f / 60);  // the next fixed step
  EXPECT_EQ(ball->GetComponent<Rigidbody2D>()->position(), (Vec2{7, 3}));
  EXPECT_EQ(Physics2D::OverlapPoint({7, 3}), ball->GetComponent<Collider2D>());
}

TEST_F(PhysicsComponentsTest, KinematicMovePositionArrivesAfterOneStep) {
  GameObject* g = Ball("Mover", {0, 0});
  auto* rb = g->GetComponent<Rigidbody2D>();
  rb->SetKinematic(true);
  rb->MovePosition({2, 1});
  rb->MoveRotation(90);
  Run(2.0f / 60);  // two frames of 1/60 s hold the first fixed step of 0.02 s
  EXPECT_NEAR(g->transform().position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(g->transform().position().y, 1.0f, 1e-4f);
  EXPECT_NEAR(g->transform().rotation(), 90.0f, 1e-3f);
  Run(0.5f);
  // The speed needed to get there must not live on after the step, or the body would sail past its
  // target.
  EXPECT_NEAR(g->transform().position().x, 2.0f, 1e-4f);  // and stops there
}

TEST_F(PhysicsComponentsTest, ConstraintsFreezeAxesAndRotation) {
  GameObject* g = Ball("Frozen", {0, 5});
  auto* rb = g->GetComponent<Rigidbody2D>();
  rb->SetConstraints(FreezePositionY | FreezeRotation);
  rb->SetVelocity({3, 0});
  rb->SetAngularVelocity(90);
  Run(1.0f);
  // Gravity pulls all the while, so an exact 5 means the axis is truly held and not just corrected
  // now and then.
  EXPECT_FLOAT_EQ(g->transform().position().y, 5.0f);
  EXPECT_NEAR(g->transform().position().x, 3.0f, 0.1f);
  EXPECT_TRUE(Physics().FixedRotation(rb->body()));
  EXPECT_FLOAT_EQ(g->transform().rotation(), 0.0f);

  // The new set replaces the old one: y and rotation are free again and only x is held.
  rb->SetConstraints(FreezePositionX);
  rb->SetVelocity({3, 0});
  float x = g->transform().position().x;
  Run(0.5f);
  EXPECT_FLOAT_EQ(g->transform().position().x, x);
  EXPECT_LT(g->transform().position().y, 4.0f);
}

TEST_F(PhysicsComponentsTest, ConstantForceActsEveryStepWhileEnabled) {
  GameObject* g = Ball("Pushed", {0, 0});
  auto* rb = g->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  auto* f = g->AddComponent<ConstantForce2D>();
  f->SetForce({1, 0});
  float mass = Physics().Mass(rb->body());
  ASSERT_GT(mass, 0);
  // One second holds about 50 fixed steps. A step more or less changes the speed by 2 percent,
  // inside the 5 percent allowed.
  Run(1.0f);
  float v = rb->velocity().x;
  EXPECT_NEAR(v, 1.0f / mass, 0.05f / mass);  // a = F / m for 1 s
  f->SetEnabled(false);
  Run(0.5f);
  // With gravity off nothing slows the body, so the speed must stay exactly as it was once the
  // force is disabled.
  EXPECT_FLOAT_EQ(rb->velocity().x, v);
}

TEST_F(PhysicsComponentsTest, TriggerEnterIsDeliveredOnceToBothSides) {
  GameObject* region = Box("Goal", {0, 0}, {4, 4}, true);
  auto* goalLog = region->AddComponent<ContactLog>();
  GameObject* ball = Ball("Drop", {0, 5}, 0.25f);
  auto* dropLog = ball->AddComponent<ContactLog>();
  Run(2.0f);  // falls right through the region
  // The region ends at y -2 and the ball fell past it unhindered, so a trigger reports the overlap
  // without pushing back.
  EXPECT_LT(ball->transform().position().y, -3.0f);
  EXPECT_EQ(goalLog->log, (std::vector<std::string>{"enter Drop"}));
  EXPECT_EQ(dropLog->log, (std::vector<std::string>{"enter Goal"}));
}

TEST_F(PhysicsComponentsTest, CollisionCallbacksRunAfterTheStepAndMayDestroyTheOther) {
  GameObject* floor = Box("Floor", {0, 0}, {20, 1});
  auto* floorLog = floor->AddComponent<ContactLog>();
  floorLog->destroyOther = true;
  GameObject* ball = Ball("Ball", {0, 3});
  std::vector<std::string> ballHeard;
  ball->AddComponent<ContactLog>()->sink = &ballHeard;
  // A Ref reads as empty once its object is destroyed, where a plain pointer would dangle.
  Ref<GameObject> ballRef(ball);
  Run(2.0f);
  ASSERT_EQ(floorLog->log, (std::vector<std::string>{"hit Ball"}));
  // Only the floor's own collider and the contact point are read from the stored collision, since
  // the ball it also refers to is gone.
  EXPECT_EQ(floorLog->last.collider, floor->GetComponent<Collider2D>());
  EXPECT_NEAR(floorLog->last.point.y, 0.5f, 0.05f);
  // The older collider's side is told first; the ball, dying by then, is told nothing.
  EXPECT_FALSE(ballRef);
  EXPECT_TRUE(ballHeard.empty());
  EXPECT_EQ(Physics().BodyCount(), 1u);
}

TEST_F(PhysicsComponentsTest, BothSidesHearOfACollisionWithTheirOwnCollidersAndTheStateAfterTheStep) {
  GameObject* floor = Box("Floor", {0, 0}, {20, 1});
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* ball = Ball("Ball", {0, 3});
  auto* ballLog = ball->AddComponent<ContactLog>();
  Run(2.0f);
  EXPECT_EQ(floorLog->log, (std::vector<std::string>{"hit Ball"}));
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"hit Floor"}));
  EXPECT_EQ(ballLog->last.collider, ball->GetComponent<Collider2D>());
  EXPECT_EQ(ballLog->last.otherCollider, floor->GetComponent<Collider2D>());
  EXPECT_EQ(ballLog->last.otherObject, floor);
  // The transform had already been written from the stepped body when the callback ran.
  EXPECT_LT(ballLog->ownPositionAtCall.y, 1.1f);
}

TEST_F(PhysicsComponentsTest, IgnoredLayersStopCollidingForExistingBodiesAndAfterALayerChange) {
  Box("Floor", {0, 0}, {20, 1});
  GameObject* water = Ball("Water", {-2, 2});
  water->SetLayer(9);
  GameObject* other = Ball("Other", {2, 2});
  Run(1.0f);
  ASSERT_NEAR(water->transform().position().y, 1.0f, 0.05f);
  ASSERT_NEAR(other->transform().position().y, 1.0f, 0.05f);

  Physics2D::IgnoreLayerCollision(9, 0);  // bodies that exist already
  // Asked with the layers swapped, because the setting belongs to the pair and not to a direction.
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(0, 9));
  Run(1.0f);
  EXPECT_LT(water->transform().position().y, -1.0f);
  EXPECT_NEAR(other->transform().position().y, 1.0f, 0.05f);

  // This is layer 9, which now ignores the floor's layer 0, so the second ball drops through as
  // well.
  other->SetLayer(Physics2D::NameToLayer("Water"));  // a layer change at run time
  Run(1.0f);
  EXPECT_LT(other->transform().position().y, -1.0f);
}

TEST_F(PhysicsComponentsTest, OverlapPointFindsTriggersInAStableOrder) {
  GameObject* a = Box("A", {0, 0}, {2, 2});
  GameObject* b = Make("B", {0, 0});
  auto* bc = b->AddComponent<CircleCollider2D>();
  bc->SetTrigger(true);
  b->SetLayer(9);
  GameObject* holder = Make("Holder", {0, 0});
  GameObject* c = Box("C", {0, 0}, {1, 1});
  // Puts C one level deeper in the hierarchy, which must not change its place after A and B.
  c->transform().SetParent(holder);
  Collider2D* ac = a->GetComponent<Collider2D>();
  Collider2D* cc = c->GetComponent<Collider2D>();

  Run(2.0f / 60);  // sizes set after AddComponent reach the shapes at the next fixed step
  std::vector<Collider2D*> all = {ac, bc, cc};
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}), all);
  EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0.1f}), ac);
  // The mask leaves out bit 9, the layer of B.
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}, ~(1 << 9)), (std::vector<Collider2D*>{ac, cc}));
  // Switched off and on again, a collider keeps its place.
  ac->SetEnabled(false);
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}), (std::vector<Collider2D*>{bc, cc}));
  ac->SetEnabled(true);
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}), all);
  // A zero-length ray is the same point query.
  EXPECT_EQ(Physics2D::Raycast({0.1f, 0.1f}, {0, 0}).collider, ac);
  RaycastHit2D hit = Physics2D::Raycast({-5, 0}, {1, 0}, 10);
  EXPECT_EQ(hit.collider, ac);
  // All three shapes lie on the ray, but A reaches furthest left, with its edge at x -1, so it is
  // hit first.
  EXPECT_NEAR(hit.point.x, -1.0f, 1e-4f);
  // A shape rebuilt (its size changed) keeps its place too.
  auto* abox = a->GetComponent<BoxCollider2D>();
  abox->size = {2.5f, 2.5f};
  abox->MarkChanged();
  Run(2.0f / 60);
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}), all);
  // Half of 2.5 is 1.25, so 1.2 is now inside A. C is only 0.5 wide to each side.
  EXPECT_TRUE(ac->OverlapPoint({1.2f, 0}));
  EXPECT_FALSE(cc->OverlapPoint({1.2f, 0}));
}

TEST_F(PhysicsComponentsTest, InactiveObjectsCollidersAreNotFound) {
  GameObject* pin = Box("Pin", {0, 0}, {1, 1});
  pin->SetActive(false);
  // No frame runs in between: switching an object off or on must reach the queries at once.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  pin->SetActive(true);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), pin->GetComponent<Collider2D>());

  // Under an inactive parent, and one that never woke.
  GameObject* parent = Make("Parent", {3, 0});
  GameObject* child = Box("Child", {3, 0}, {1, 1});
  child->transform().SetParent(parent);
  parent->SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 0}), nullptr);
  // Loaded as inactive, this object has not been active even once, unlike the pin and the child
  // above.
  std::vector<GameObject*> roots = Load(R"({"objects": [{"name": "Sleeper", "active": false, "position": [6, 0],
      "components": [{"type": "BoxCollider2D"}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(Physics2D::OverlapPoint({6, 0}), nullptr);

  // A body switched off while moved by code comes back where its transform is.
  GameObject* ball = Ball("Ball", {10, 0});
  ball->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  ball->SetActive(false);
  ball->transform().SetPosition({12, 0});
  ball->SetActive(true);
  // The move was made while the body was off, and the query comes before any step, so activation
  // itself must pick up the new position.
  EXPECT_EQ(Physics2D::OverlapPoint({12, 0}), ball->GetComponent<Collider2D>());
}

TEST_F(PhysicsComponentsTest, InvalidColliderValuesFailTheLoadWithFileAndPath) {
  struct Case {
    const char* component;
    const char* message;
  };
  // Each row breaks one rule. The radius 1e39 is beyond the range of a float. The five-point star
  // turns left at every corner, so a test of the turns alone would accept it, and it needs the
  // check for crossing edges. The three points in a row have no area although their count is fine.
  const Case cases[] = {
      {R"({"type": "CircleCollider2D", "radius": -1})", "radius"},
      {R"({"type": "CircleCollider2D", "radius": 0})", "radius"},
      {R"({"type": "CircleCollider2D", "radius": 1e39})", "radius"},
      {R"({"type": "BoxCollider2D", "size": [0, 1]})", "size"},
      {R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]})", "3 to 8 points"},
      {R"({"type": "PolygonCollider2D", "points": [[0, 0], [2, 0], [1, 0.2], [1, 2]]})", "not convex"},
      {R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]})", "not convex"},
      {R"({"type": "PolygonCollider2D", "points": [[0,0],[2,0],[0.6,1.4],[1,-0.6],[1.4,1.4]]})", "crosses itself"},
      {R"({"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [2, 0]]})", "no area"},
      {R"({"type": "EdgeCollider2D", "points": [[0, 0]]})", "at least 2"},
      {R"({"type": "EdgeCollider2D", "points": [[0, 0], [1, 0]], "loop": true})", "at least 3"},
      {R"({"type": "BoxCollider2D", "bounciness": 2})", "bounciness"},
      {R"({"type": "Rigidbody2D", "bodyType": 7})", "bodyType"},
  };
  for (const Case& c : cases) {
    std::string json = std::string(R"({"objects": [{"name": "Bad", "components": [)") + c.component + "]}]}";
    std::string err;
    std::vector<GameObject*> roots = Load(json, &err);
    EXPECT_TRUE(roots.empty()) << c.component;
    // The error must name the file given to the loader and the path of the faulty component within
    // it.
    EXPECT_NE(err.find("test.json: /objects/0/components/0"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // None of the failed loads may leave a body behind.
  EXPECT_EQ(Physics().BodyCount(), 0u);
  // A good one for contrast.
  EXPECT_EQ(Load(R"({"objects": [{"name": "Good", "components": [
      {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [1, 1], [0, 1]]}]}]})").size(), 1u);
}

TEST_F(PhysicsComponentsTest, InvalidColliderMadeInCodeIsReportedAndHasNoShape) {
  GameObject* root = Make("Level", {0, 0});
  GameObject* g = Make("Bad", {0, 0}, root);
  struct BadCircle : CircleCollider2D {
    // Set in the constructor, so the value is already bad when the component is added and the
    // first shape would be made.
    BadCircle() { radius = -2; }
  };
  auto* bad = g->AddComponent<BadCircle>();
  EXPECT_TRUE(bad->ids().empty());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  EXPECT_NE(LogHistory().find("Level/Bad"), std::string::npos) << LogHistory();
  EXPECT_NE(LogHistory().find("radius must be"), std::string::npos);
}

TEST_F(PhysicsComponentsTest, CopiesGetBodiesOfTheirOwn) {
  std::vector<GameObject*> roots = Load(R"({"objects": [{"name": "Drop", "position": [0, 5], "layer": "Water",
      "components": [{"type": "Rigidbody2D", "gravityScale": 2}, {"type": "CircleCollider2D", "radius": 0.2}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  GameObject* a = engine().Instantiate(roots[0], Vec3{3, 5, 0}, 0);
  GameObject* b = engine().Instantiate(roots[0], Vec3{6, 5, 0}, 0);
  auto* ra = a->GetComponent<Rigidbody2D>();
  auto* rb = b->GetComponent<Rigidbody2D>();
  // The loaded object keeps its body and each copy gets one more.
  EXPECT_EQ(Physics().BodyCount(), 3u);
  EXPECT_NE(ra->body(), rb->body());
  EXPECT_NE(ra->body(), roots[0]->GetComponent<Rigidbody2D>()->body());
  EXPECT_EQ(a->GetComponent<Collider2D>()->attachedRigidbody(), ra);
  EXPECT_EQ(Physics().Layer(a->GetComponent<Collider2D>()->ids()[0]), 9);
  EXPECT_FLOAT_EQ(Physics().GravityScale(rb->body()), 2.0f);
  // Changed on one copy only: the other still falls while this one stays at exactly 5.
  b->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Run(0.5f);
  EXPECT_LT(a->transform().position().y, 4.0f);
  EXPECT_FLOAT_EQ(b->transform().position().y, 5.0f);
  Destroy(a);
  Run(1.0f / 60);
  EXPECT_EQ(Physics().BodyCount(), 2u);
}

TEST_F(PhysicsComponentsTest, SameSceneTwiceGivesTheSameStateHash) {
  namespace fs = std::filesystem;
  test::TempDir tmp("pinfish-phys");
  fs::path dir = tmp.path();
  fs::create_directories(dir / "scenes");
  std::string drops;
  // Lays out 4 rows of 10 drops. The integer division i / 10 gives the row, and the spacing of
  // 0.31 exceeds the diameter of 0.24, so no two overlap at the start.
  for (int i = 0; i < 40; ++i) {
    if (i) drops += ",";
    drops += R"({"name": "d)" + std::to_string(i) + R"(", "position": [)" + std::to_string(-1.5 + 0.31 * (i % 10)) +
             ", " + std::to_string(6 + 0.3 * (i / 10)) +
             R"(], "layer": 9, "components": [{"type": "Rigidbody2D", "gravityScale": 10},
              {"type": "CircleCollider2D", "radius": 0.12}]})";
  }
  std::ofstream(dir / "scenes" / "Pour.json") << R"({"objects": [
    {"name": "Funnel", "components": [{"type": "EdgeCollider2D", "points": [[-3, 5], [-0.3, 2], [0.3, 2], [3, 5]]}]},
    {"name": "Pin", "position": [0.2, 0], "rotation": 10, "components": [{"type": "BoxCollider2D", "size": [3, 0.2]}]},
    {"name": "Water", "children": [)" + drops + R"(]}]})";
  engine().SetAssetDir(dir.string());
  auto play = [] {
    EXPECT_TRUE(engine().LoadSceneNow("Pour")) << engine().LastError();
    uint64_t start = Physics2D::StateHash();
    Run(3.0f);
    // Guards against an empty success: two runs in which nothing moved would also give equal
    // hashes.
    EXPECT_NE(Physics2D::StateHash(), start);
    return Physics2D::StateHash();
  };
  uint64_t first = play();
  Engine::Get().Reset();
  // Set again after the reset so that the second run loads the same file.
  engine().SetAssetDir(dir.string());
  uint64_t second = play();
  // Compared exactly, as the same scene and the same frames must give the same state to the last
  // bit.
  EXPECT_EQ(first, second);
  engine().SetAssetDir(PINFISH_ASSET_DIR);
}

TEST_F(PhysicsComponentsTest, SceneUnloadLeavesNoBodiesBehind) {
  Ball("A", {0, 0});
  Box("B", {0, -2}, {1, 1});
  GameObject* keep = Ball("Kept", {5, 0});
  // Marks the ball to outlive a scene change; a full reset must remove it all the same.
  engine().DontDestroyOnLoad(keep);
  EXPECT_EQ(Physics().BodyCount(), 3u);
  Engine::Get().Reset();
  EXPECT_EQ(Physics().BodyCount(), 0u);
  // The service keeps its own records beside the world's bodies, and a leftover there would refer
  // to something destroyed.
  EXPECT_EQ(PhysicsService::Get().BodyRecordCount(), 0u);
  EXPECT_EQ(PhysicsService::Get().ColliderRecordCount(), 0u);
}

// Piles of shipped-size drops (r 0.135, gravity x10, rotation frozen) resting on a support
// that has constraints fall asleep: the service does not put such bodies back every step,
// which would wake them and everything on them. Moving the support away still wakes the pile.
struct RestingPileCase {
  const char* name;
  RigidbodyType2D type;
  // Freeze flags joined with |, or 0 for none.
  int constraints;
  // False ends the test after the sleeping part, for a support that is meant to stay where it is.
  bool movesAway;
};

class RestingPileTest : public PhysicsComponentsTest, public ::testing::WithParamInterface<RestingPileCase> {};

TEST_P(RestingPileTest, PileSleepsAndWakesWhenTheSupportMoves) {
  const RestingPileCase& k = GetParam();
  // The walls' inner faces are at x -1.5 and 1.5, so the 3 wide support closes the gap between
  // them. The floor far below catches the pile once the support is gone.
  Box("Left", {-1.65f, 1}, {0.3f, 4});
  Box("Right", {1.65f, 1}, {0.3f, 4});
  Box("Floor", {0, -4}, {8, 0.3f});
  GameObject* support = Make("Support", {0, -0.5f});
  auto* srb = support->AddComponent<Rigidbody2D>();
  srb->bodyType = k.type;
  srb->gravityScale = 0;
  srb->constraints = k.constraints;
  support->AddComponent<BoxCollider2D>()->size = {3.0f, 0.3f};
  std::vector<Rigidbody2D*> drops;
  for (int i = 0; i < 40; ++i) {
    // Nine drops to a row, so 40 make four full rows and one of four. The spacing of 0.3 is wider
    // than the diameter of 0.27, which keeps them apart at the start.
    GameObject* d = Make("Drop", {-1.2f + 0.3f * static_cast<float>(i % 9), 0.2f + 0.3f * static_cast<float>(i / 9)});
    auto* rb = d->AddComponent<Rigidbody2D>();
    rb->gravityScale = 10;
    rb->constraints = FreezeRotation;
    auto* c = d->AddComponent<CircleCollider2D>();
    c->radius = 0.135f;
    c->friction = 0.05f;
    drops.push_back(rb);
  }
  auto awake = [&] {
    int n = 0;
    for (Rigidbody2D* rb : drops) n += Physics().IsAwake(rb->body());
    return n;
  };
  Run(6.0f);
  EXPECT_EQ(awake(), 0) << k.name;
  EXPECT_FALSE(Physics().IsAwake(srb->body())) << k.name;
  // Compared exactly: the weight of the pile must not shift the support at all, even when it is a
  // dynamic body held only by its constraints.
  EXPECT_EQ(support->transform().position().xy(), Vec2(0, -0.5f)) << k.name;
  // Asleep stays asleep: nothing in the service wakes a resting pile again.
  const uint64_t hash = Physics2D::StateHash();
  Run(2.0f);
  EXPECT_EQ(awake(), 0) << k.name;
  EXPECT_EQ(Physics2D::StateHash(), hash) << k.name;
  if (!k.movesAway) return;
  // The last drop was placed in the top row, so it has the whole pile beneath it.
  const float top = drops.back()->position().y;
  support->transform().SetPosition({0, -0.5f + 0.02f});  // a gate nudged by code
  Run(2.0f / 60);
  // The whole pile must wake, not just the drops that touch the support.
  EXPECT_EQ(awake(), static_cast<int>(drops.size())) << k.name;
  // At x 6 the support spans 4.5 to 7.5, clear of the walls and of everything between them.
  support->transform().SetPosition({6, -0.5f});  // and pulled out
  Run(0.5f);
  EXPECT_LT(drops.back()->position().y, top - 1.0f) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Supports, RestingPileTest,
                         ::testing::Values(RestingPileCase{"gate", RigidbodyType2D::Kinematic, FreezePositionX | FreezeRotation, true},
                                           RestingPileCase{"fish", RigidbodyType2D::Dynamic, FreezePositionX | FreezePositionY | FreezeRotation, false},
                                           RestingPileCase{"plain kinematic", RigidbodyType2D::Kinematic, 0, true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "plain
                           // kinematic" becomes "plain_kinematic".
                           std::string n = info.param.name;
                           for (char& c : n) if (c == ' ') c = '_';
                           return n;
                         });

}  // namespace
