/*
 * Drives the physics world through its public calls: each test builds its own worlds, adds bodies
 * and colliders, steps by a fixed 0.02 s and reads back positions, velocities, events and query
 * results. The two builders near the top give a static box and a round drop and report a refused
 * collider as a test failure, so most scenes rest on known heights. Contact events last for a
 * single step, so the tests that count them gather after each Step instead of using the timed
 * helper. Layer rules, bad shapes and tunnelling run from tables of cases. The later tests compare
 * whole worlds with each other, by figures at two length scales or by state hash.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pf {
namespace {

// 50 steps make one second. The time limits and tolerances below are worked out for this step.
constexpr float kDt = 0.02f;

// Takes half extents: {3, 0.1f} at y 0 is 6 wide with its top at 0.1, the height many expectations
// below start from. The check is an EXPECT because gtest's ASSERT macros return without a value
// and so cannot be used in a function that returns one.
BodyId StaticBox(PhysicsWorld& w, Vec2 center, Vec2 half, ColliderDesc desc = {},
                 ColliderId* collider = nullptr) {
  BodyId b = w.CreateBody({.type = BodyType::Static, .position = center});
  ColliderId c = w.AddBox(b, half, {}, 0, desc);
  EXPECT_TRUE(c.Valid());
  if (collider) *collider = c;
  return b;
}

// With the default radius of 0.15 a drop resting on a floor whose top is at 0.1 has its centre at
// 0.25, the figure the resting checks use.
BodyId Drop(PhysicsWorld& w, Vec2 at, float radius = 0.15f, int layer = 0, float gravityScale = 1,
            ColliderId* collider = nullptr) {
  BodyId b = w.CreateBody({.position = at, .gravityScale = gravityScale});
  ColliderId c = w.AddCircle(b, radius, {}, {.layer = layer});
  EXPECT_TRUE(c.Valid());
  if (collider) *collider = c;
  return b;
}

// Rounds to the nearest whole step, since a float quotient may land just below the whole number
// and a plain cast would then lose a step. Events of the steps in between are gone when it
// returns; what is left comes from the last one.
void StepFor(PhysicsWorld& w, float seconds) {
  for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) w.Step(kDt);
}

TEST(PhysicsWorldTest, OnlyDynamicBodiesFallAndGravityScaleApplies) {
  PhysicsWorld w;
  BodyId normal = Drop(w, {0, 0});
  BodyId light = Drop(w, {5, 0}, 0.15f, 0, 0.5f);
  BodyId floating = Drop(w, {10, 0}, 0.15f, 0, 0.0f);
  BodyId kinematic = w.CreateBody({.type = BodyType::Kinematic, .position = {15, 0}});
  BodyId fixed = w.CreateBody({.type = BodyType::Static, .position = {20, 0}});
  StepFor(w, 1.0f);
  // 1 s of free fall stays under the speed limit, so these are plain g*t and g*t^2/2.
  EXPECT_NEAR(w.Velocity(normal).y, -9.81f, 0.05f);
  // The tolerance covers the error of stepping: updating speed and then place once per step would
  // give 9.81 * 0.0004 * 1275 = 5.0 instead of the exact 4.905.
  EXPECT_NEAR(w.Position(normal).y, -4.9f, 0.15f);
  EXPECT_NEAR(w.Velocity(light).y, -4.905f, 0.05f);
  // Exact equality on purpose: with gravity scale 0, or a type that gravity does not move, not
  // even a rounding error may creep in.
  EXPECT_EQ(w.Position(floating), (Vec2{10, 0}));
  EXPECT_EQ(w.Position(kinematic), (Vec2{15, 0}));
  EXPECT_EQ(w.Position(fixed), (Vec2{20, 0}));
}

// Without a limit, gravity scale 10 would bring the drop to about 98 units per second after one
// second, so the test needs a maxSpeed below that.
TEST(PhysicsWorldTest, FallingDropsReachTheSpeedLimitAndNoMore) {
  PhysicsWorld w;
  BodyId water = Drop(w, {0, 0}, 0.15f, 9, 10.0f);
  StepFor(w, 1.0f);
  EXPECT_NEAR(w.Velocity(water).Length(), w.Settings().maxSpeed, 0.01f);
}

TEST(PhysicsWorldTest, SolidContactAndTriggerEnterAreReportedOncePerEnter) {
  PhysicsWorld w;
  ColliderId floor, goal, drop;
  StaticBox(w, {0, 0}, {3, 0.1f}, {}, &floor);
  BodyId goalBody = w.CreateBody({.type = BodyType::Static, .position = {0, 2}});
  goal = w.AddBox(goalBody, {1, 0.5f}, {}, 0, {.isTrigger = true});
  BodyId dropBody = Drop(w, {0, 4}, 0.15f, 0, 1, &drop);

  // Gathered after each step because the next one clears the list. The fall from 4 to the floor
  // takes about 0.9 s of the 3 s played, so the drop then lies there for some two seconds; exactly
  // two events means that neither lying on the floor nor leaving the trigger adds another.
  std::vector<ContactEvent> all;
  for (int i = 0; i < 150; ++i) {
    w.Step(kDt);
    all.insert(all.end(), w.Events().begin(), w.Events().end());
  }
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].kind, ContactKind::TriggerEnter);
  EXPECT_EQ(all[0].a, goal);  // the trigger comes first
  EXPECT_EQ(all[0].b, drop);
  EXPECT_EQ(all[0].bodyB, dropBody);
  EXPECT_NEAR(all[0].point.x, 0, 0.01f);
  EXPECT_EQ(all[1].kind, ContactKind::Collision);
  EXPECT_EQ(all[1].a, floor);  // the earlier collider first
  EXPECT_EQ(all[1].b, drop);
  EXPECT_NEAR(all[1].point.y, 0.1f, 0.03f);
  // The normal points from a to b: from the floor up to the drop, hence +1.
  EXPECT_NEAR(all[1].normal.y, 1.0f, 1e-3f);
  // The trigger did not hold the drop; the floor did.
  EXPECT_NEAR(w.Position(dropBody).y, 0.25f, 0.03f);
}

TEST(PhysicsWorldTest, EventsAreClearedByTheNextStepAndSurviveDestroysBeforeDispatch) {
  PhysicsWorld w;
  StaticBox(w, {0, 0}, {3, 0.1f});
  BodyId drop = Drop(w, {0, 0.3f});
  while (w.Events().empty()) w.Step(kDt);
  const ContactEvent e = w.Events().front();
  // The floor was made first, so it is side a and still has its collider after this. The search
  // for the dead side just below relies on that, as it takes the front of bodyA's collider list.
  EXPECT_TRUE(w.DestroyBody(drop));
  // What the dispatcher sees for the dead side: ids that test false, neutral answers.
  ColliderId dead = e.a == w.CollidersOf(e.bodyA).front() ? e.b : e.a;
  EXPECT_FALSE(w.IsAlive(dead));
  EXPECT_FALSE(w.IsAlive(drop));
  EXPECT_FALSE(w.BodyOf(dead).Valid());
  EXPECT_EQ(w.Layer(dead), -1);
  // With the drop destroyed nothing is left to touch the floor, so an event still present after
  // this step could only be the old one.
  w.Step(kDt);
  EXPECT_TRUE(w.Events().empty());
}

TEST(PhysicsWorldTest, TypeChangeDoesNotReportTouchingContactsAgain) {
  PhysicsWorld w;
  StaticBox(w, {0, -1}, {3, 0.1f});
  BodyId plank = w.CreateBody({.type = BodyType::Kinematic, .position = {0, 0}});
  w.AddBox(plank, {1, 0.1f}, {}, 0);
  // The drop's bottom starts 0.05 above the plank's top, so it lands well within the 25 steps that
  // follow and is in contact when the plank changes type.
  Drop(w, {0, 0.3f});
  int enters = 0;
  for (int i = 0; i < 25; ++i) {
    w.Step(kDt);
    enters += static_cast<int>(w.Events().size());
  }
  ASSERT_EQ(enters, 1);  // drop on plank
  // The drop and the plank still touch here. If the change of type made the world forget that
  // pair, the next step would report it as a new contact and the count below would be 2.
  w.SetType(plank, BodyType::Dynamic);
  std::vector<ContactEvent> after;
  for (int i = 0; i < 100; ++i) {
    w.Step(kDt);
    after.insert(after.end(), w.Events().begin(), w.Events().end());
  }
  // Only the plank landing on the floor is new.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].bodyA == plank || after[0].bodyB == plank);
  // The floor's top is at -0.9 and the plank is 0.1 thick from its centre, so it comes to rest
  // near -0.8. This shows it did fall after the change.
  EXPECT_LT(w.Position(plank).y, -0.7f);
}

// One row of the layer table. The pair being ignored is fixed at 9 and 10, so a row picks its
// outcome by which layers the drop and floor have and when. moveBeforeFirstStep needs a
// moveDropToLayer of 0 or more, since that path does not test for -1.
struct LayerCase {
  const char* name;
  int dropLayer;
  int floorLayer;
  bool ignoreBeforeSpawn;  // matrix set before the colliders exist
  bool ignoreWhileResting;  // matrix changed with the drop already lying on the floor
  int moveDropToLayer;     // -1: stays; else SetBodyLayer
  bool moveBeforeFirstStep;  // else while resting
  bool expectFallsThrough;
};

// Holds no state: the world is made inside the test body, so one row cannot affect another.
class LayerMatrixTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrixTest, MatrixAppliesToExistingAndMovedColliders) {
  const LayerCase& c = GetParam();
  PhysicsWorld w;
  if (c.ignoreBeforeSpawn) w.IgnoreLayerCollision(9, 10);
  StaticBox(w, {0, 0}, {3, 0.1f}, {.layer = c.floorLayer});
  BodyId drop = Drop(w, {0, 1}, 0.15f, c.dropLayer);
  if (c.moveBeforeFirstStep) w.SetBodyLayer(drop, c.moveDropToLayer);
  StepFor(w, 1.0f);
  // The contact already exists at this point, so the new rule has to end it; applying the matrix
  // to new pairs alone would leave the drop lying on the floor.
  if (c.ignoreWhileResting) w.IgnoreLayerCollision(9, 10);
  if (c.moveDropToLayer >= 0 && !c.moveBeforeFirstStep) {
    ASSERT_TRUE(w.SetBodyLayer(drop, c.moveDropToLayer));
  }
  // A drop released from 0.25 falls about 4.9 in this second, far past the -1 checked below, so a
  // fall and a rest cannot be confused.
  StepFor(w, 1.0f);
  if (c.expectFallsThrough) {
    EXPECT_LT(w.Position(drop).y, -1.0f);
  } else {
    EXPECT_NEAR(w.Position(drop).y, 0.25f, 0.03f);
  }
}

// Values follow the field order of LayerCase. The first one becomes part of the gtest name, so it
// must be unique and made of letters, digits or underscores. OtherPairUnaffected ignores 9 against
// 10 while the drop is on 11, to show that the rule does not spread to other layers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMatrixTest,
    ::testing::Values(LayerCase{"Collides", 9, 10, false, false, -1, false, false},
                      LayerCase{"IgnoredFromStart", 9, 10, true, false, -1, false, true},
                      LayerCase{"IgnoredWhileResting", 9, 10, false, true, -1, false, true},
                      LayerCase{"OtherPairUnaffected", 11, 10, false, true, -1, false, false},
                      LayerCase{"MovedIntoIgnoredLayer", 12, 10, false, true, 9, false, true},
                      LayerCase{"MovedOutOfIgnoredLayer", 9, 10, true, false, 12, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorldTest, LayerMatrixIsSymmetricAndResettable) {
  PhysicsWorld w;
  w.IgnoreLayerCollision(9, 10);
  EXPECT_TRUE(w.GetIgnoreLayerCollision(10, 9));
  // One bit per layer, 16 in all: with layer 10 cleared the mask is 0xFBFF. Asking for layer 9
  // after naming it first shows the pair is stored from this side too.
  EXPECT_EQ(w.CollisionMask(9), static_cast<uint16_t>(0xFFFF & ~(1u << 10)));
  // The arguments are swapped against the call that set the rule, so clearing must also reach both
  // sides.
  w.IgnoreLayerCollision(10, 9, false);
  EXPECT_FALSE(w.GetIgnoreLayerCollision(9, 10));
  w.IgnoreLayerCollision(3, 3);
  EXPECT_TRUE(w.GetIgnoreLayerCollision(3, 3));
  w.ResetLayerCollisions();
  EXPECT_FALSE(w.GetIgnoreLayerCollision(3, 3));
  // Layers out of range answer false instead of reading outside the table.
  EXPECT_FALSE(w.GetIgnoreLayerCollision(-1, 99));
}

TEST(PhysicsWorldTest, LayerNames) {
  PhysicsWorld w;
  EXPECT_EQ(w.LayerByName("Default"), 0);
  EXPECT_EQ(w.LayerByName("Water"), 9);
  EXPECT_EQ(w.LayerByName("Layer10"), 10);
  EXPECT_EQ(w.LayerByName("Lava"), 11);
  EXPECT_EQ(w.LayerByName("Gas"), 12);
  EXPECT_EQ(w.LayerByName("Nope"), -1);
  EXPECT_EQ(w.LayerByName(""), -1);
  // Layer 13 is renamed while the world is in use, and both lookups, by name and by number, must
  // agree afterwards.
  w.SetLayerName(13, "Fish");
  EXPECT_EQ(w.LayerByName("Fish"), 13);
  EXPECT_EQ(w.LayerName(13), "Fish");
  // Layers run from 0 to 15, so 16 is the first number past the end and must get a neutral answer.
  EXPECT_EQ(w.LayerName(16), "");
}

TEST(PhysicsWorldTest, PointQueryFindsSolidsAndTriggersInCreationOrder) {
  PhysicsWorld w;
  BodyId pin = w.CreateBody({.type = BodyType::Kinematic, .position = {0, 0}});
  ColliderId first = w.AddBox(pin, {1, 0.1f}, {}, 0, {.layer = 3});
  // Made just to be destroyed below, so that a slot older than trigger's becomes free for a later
  // collider.
  ColliderId doomed = w.AddCircle(pin, 0.5f, {}, {.isTrigger = true});
  BodyId other = w.CreateBody({.type = BodyType::Static, .position = {0.2f, 0}});
  ColliderId trigger = w.AddCircle(other, 0.5f, {}, {.isTrigger = true, .layer = 5});
  BodyId edgeBody = w.CreateBody({.type = BodyType::Static, .position = {}});
  w.AddEdge(edgeBody, {-1, 0}, {1, 0});  // no inside: never found
  ColliderId elsewhere = w.AddCircle(other, 0.2f, {5, 5});
  ASSERT_TRUE(w.DestroyCollider(doomed));
  // Reuses the freed slot, yet was made last.
  ColliderId latest = w.AddBox(pin, {0.3f, 0.3f}, {}, 0);
  EXPECT_EQ(latest.slot, doomed.slot);
  EXPECT_FALSE(w.IsAlive(doomed));

  // latest sits in the slot of a collider made before trigger, so an order by slot could put it
  // second. Creation order must put it last.
  EXPECT_EQ(w.OverlapPoint({0, 0}), (std::vector<ColliderId>{first, trigger, latest}));
  EXPECT_EQ(w.FirstAtPoint({0, 0}), first);
  EXPECT_EQ(w.OverlapPoint({0, 0}, 1u << 5), (std::vector<ColliderId>{trigger}));
  // The last argument leaves triggers out; both colliders that remain belong to the pin.
  EXPECT_EQ(w.OverlapPoint({0, 0}, PhysicsWorld::kAllLayers, false),
            (std::vector<ColliderId>{first, latest}));
  // A collider's offset counts from its body: (5, 5) on a body at (0.2, 0) gives a centre at (5.2,
  // 5).
  EXPECT_EQ(w.OverlapPoint({5.2f, 5}), (std::vector<ColliderId>{elsewhere}));
  EXPECT_TRUE(w.OverlapPoint({0, 3}).empty());
  EXPECT_FALSE(w.FirstAtPoint({0, 3}).Valid());
  // A zero-length ray is the same question.
  auto hits = w.Raycast({0, 0}, {1, 0}, 0.0f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[1].collider, trigger);
  // The pin follows its body.
  w.SetPosition(pin, {10, 0});
  // No step has run since the move, so queries must see a new position at once.
  EXPECT_EQ(w.OverlapPoint({10, 0}), (std::vector<ColliderId>{first, latest}));
}

TEST(PhysicsWorldTest, DisabledCollidersAreNeitherFoundNorSolid) {
  PhysicsWorld w;
  ColliderId floor;
  StaticBox(w, {0, 0}, {3, 0.1f}, {}, &floor);
  BodyId drop = Drop(w, {0, 1});
  float mass = w.Mass(drop);
  ColliderId extra = w.AddCircle(drop, 0.15f, {}, {.enabled = false});
  // A disabled collider adds no mass. Enabling it below doubles the mass, as it has the same
  // radius and density as the first one.
  EXPECT_EQ(w.Mass(drop), mass);
  w.SetColliderEnabled(extra, true);
  EXPECT_NEAR(w.Mass(drop), 2 * mass, 1e-5f);
  w.SetColliderEnabled(floor, false);
  EXPECT_TRUE(w.OverlapPoint({0, 0}).empty());
  StepFor(w, 1.0f);
  EXPECT_LT(w.Position(drop).y, -1.0f);
  w.SetColliderEnabled(floor, true);
  // Switching off and on keeps the id: the same floor is found again, without being made anew.
  EXPECT_EQ(w.OverlapPoint({0, 0}), (std::vector<ColliderId>{floor}));
}

TEST(PhysicsWorldTest, RaycastSortsHitsByDistance) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({.type = BodyType::Static, .position = {}});
  // Made in the order far, near, wall, so that creation order cannot pass for order by distance.
  ColliderId far = w.AddBox(b, {0.5f, 0.5f}, {6, 0}, 0);
  ColliderId near = w.AddCircle(b, 0.5f, {2, 0}, {.isTrigger = true});
  ColliderId wall = w.AddChain(b, std::vector<Vec2>{{4, -1}, {4, 1}}, false);
  // The direction has length 2, yet distances must come out in world units: the circle's edge is
  // at 2 - 0.5 = 1.5, where an unscaled result would read 0.75.
  auto hits = w.Raycast({0, 0}, {2, 0}, 10);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, near);
  EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
  EXPECT_EQ(hits[1].collider, wall);
  EXPECT_EQ(hits[2].collider, far);
  EXPECT_NEAR(hits[2].point.x, 5.5f, 1e-4f);
  EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 10, PhysicsWorld::kAllLayers, false).size(), 2u);
  // The nearest surface lies at 1.5, beyond a reach of 1.
  EXPECT_EQ(w.Raycast({0, 0}, {1, 0}, 1.0f).size(), 0u);
}

// Rays cast among the colliders gathered near an area give exactly Raycast's first hit:
// the particles' collisions (and so level play) must not change with the shortcut.
TEST(PhysicsWorldTest, FirstRayHitAmongNearCollidersIsRaycastsFirstHit) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({.type = BodyType::Static, .position = {}});
  w.AddBox(b, {0.5f, 0.5f}, {1.2f, 0.3f}, 20);
  w.AddBox(b, {2.0f, 0.2f}, {0, -2}, 0, {.layer = 3});
  w.AddCircle(b, 0.4f, {-1.5f, 1.0f}, {.isTrigger = true});
  w.AddChain(b, std::vector<Vec2>{{-3, -3}, {-3, 3}, {3, 3}, {3, -3}}, true);
  w.AddEdge(b, {-1, -1}, {0.5f, -1.4f});
  for (int i = 0; i < 12; ++i) Drop(w, {-2.0f + 0.35f * static_cast<float>(i), 1.8f});
  StepFor(w, 0.3f);  // the drops move, so their bounds are not where they were made
  // A small generator with a fixed seed, so the same rays are cast in each run and a failing index
  // can be looked up again. Overflow of the unsigned seed wraps by definition.
  uint32_t seed = 12345;
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    // Drops the 8 low bits and keeps 24, which a float holds exactly, so the fraction lies from 0
    // up to but not including 1.
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  // The masks take in all layers, the one box on layer 3 alone, and the rest without that box,
  // each with and without triggers. The near list is gathered again for each pairing, with the
  // same filter as the rays.
  for (uint16_t mask : {PhysicsWorld::kAllLayers, uint16_t(1u << 3), uint16_t(0xFFFF & ~(1u << 3))}) {
    for (bool triggers : {false, true}) {
      std::vector<PhysicsWorld::NearCollider> near;
      ASSERT_TRUE(w.CollidersNear({-3.5f, -3.5f}, {3.5f, 3.5f}, mask, triggers, 100, near));
      int hits = 0;
      for (int i = 0; i < 3000; ++i) {
        Vec2 from{rnd(-3.4f, 3.4f), rnd(-3.4f, 3.4f)};
        Vec2 to = from + Vec2{rnd(-0.4f, 0.4f), rnd(-0.4f, 0.4f)};
        if (i % 100 == 0) to = from;  // no length: a point query
        Vec2 seg = to - from;
        // Keeps the ray inside the area the list was gathered for. A start at 3.4 could otherwise
        // end at 3.8, and Raycast might meet a collider there that the list does not have.
        Vec2 back{std::clamp(to.x, -3.5f, 3.5f), std::clamp(to.y, -3.5f, 3.5f)};
        seg = back - from;
        // The segment serves as direction and its length as reach, so the ray ends exactly at the
        // clamped point. Both calls get the same numbers.
        auto all = w.Raycast(from, seg, seg.Length(), mask, triggers);
        RayHit h;
        bool got = w.FirstRayHit(near, from, seg, seg.Length(), mask, triggers, h);
        // Must stop the test on failure: the lines below read all[0], which does not exist when
        // Raycast found nothing.
        ASSERT_EQ(got, !all.empty()) << i;
        if (!got) continue;
        ++hits;
        EXPECT_EQ(h.collider, all[0].collider) << i;
        // Compared for equality, not nearness: even a difference in the last bit could change how
        // particles move on.
        EXPECT_EQ(h.distance, all[0].distance) << i;
        EXPECT_EQ(h.point, all[0].point) << i;
        EXPECT_EQ(h.normal, all[0].normal) << i;
      }
      // Without this, rays that met nothing would agree every time and the test would prove
      // nothing.
      EXPECT_GT(hits, 30) << mask;  // the rays do meet things
    }
  }
  std::vector<PhysicsWorld::NearCollider> few;
  // The limit is on the number of colliders: five sit on the static body and twelve are drops, so
  // 17 do not fit in 5 and the call must say so by returning false.
  EXPECT_FALSE(w.CollidersNear({-3.5f, -3.5f}, {3.5f, 3.5f}, PhysicsWorld::kAllLayers, true, 5, few));
}

// kind decides which fields are read: radius for a circle, half for a box, points for a polygon or
// chain. desc goes along with each of them.
struct BadShape {
  const char* name;
  int kind;  // 0 circle, 1 box, 2 polygon, 3 chain
  float radius;
  Vec2 half;
  std::vector<Vec2> points;
  ColliderDesc desc;
};

class InvalidShapeTest : public ::testing::TestWithParam<BadShape> {};

TEST_P(InvalidShapeTest, IsRejectedWithAReason) {
  const BadShape& s = GetParam();
  PhysicsWorld w;
  BodyId b = w.CreateBody({});
  std::string error;
  ColliderId id;
  switch (s.kind) {
    case 0: id = w.AddCircle(b, s.radius, {}, s.desc, &error); break;
    case 1: id = w.AddBox(b, s.half, {}, 0, s.desc, &error); break;
    case 2: id = w.AddPolygon(b, s.points, s.desc, &error); break;
    default: id = w.AddChain(b, s.points, true, s.desc, &error); break;
  }
  EXPECT_FALSE(id.Valid());
  EXPECT_FALSE(error.empty());
  // A refused shape must leave nothing behind on the body, not just return an invalid id.
  EXPECT_TRUE(w.CollidersOf(b).empty());
}

// Comparisons with NaN are false, so a check such as radius <= 0 lets it through. The NaN rows
// make sure it is caught as well.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each row breaks one rule. The nine points form a convex shape and are refused for their number,
// as Box2D polygons take at most 8. The arrow has a notch at (1, 1). The star turns the same way
// at each corner but goes round twice, so looking at the sign of the turns alone would accept it.
// The collinear points enclose no area.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidShapeTest,
    ::testing::Values(
        BadShape{"ZeroRadius", 0, 0.0f, {}, {}, {}},
        BadShape{"NegativeRadius", 0, -0.5f, {}, {}, {}},
        BadShape{"NaNRadius", 0, kNaN, {}, {}, {}},
        BadShape{"LayerOutOfRange", 0, 0.5f, {}, {}, {.layer = 16}},
        BadShape{"NegativeDensity", 0, 0.5f, {}, {}, {.density = -1}},
        BadShape{"BouncinessAboveOne", 0, 0.5f, {}, {}, {.bounciness = 1.5f}},
        BadShape{"FlatBox", 1, 0, {1, 0}, {}, {}},
        BadShape{"NaNBox", 1, 0, {kNaN, 1}, {}, {}},
        BadShape{"TwoPoints", 2, 0, {}, {{0, 0}, {1, 0}}, {}},
        BadShape{"NinePoints", 2, 0, {},
                 {{1, 0}, {0.77f, 0.64f}, {0.17f, 0.98f}, {-0.5f, 0.87f}, {-0.94f, 0.34f},
                  {-0.94f, -0.34f}, {-0.5f, -0.87f}, {0.17f, -0.98f}, {0.77f, -0.64f}},
                 {}},
        BadShape{"NonConvexArrow", 2, 0, {}, {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, {}},
        BadShape{"SelfCrossingStar", 2, 0, {},
                 {{0, 1}, {0.59f, -0.81f}, {-0.95f, 0.31f}, {0.95f, 0.31f}, {-0.59f, -0.81f}},
                 {}},
        BadShape{"Collinear", 2, 0, {}, {{0, 0}, {1, 0}, {2, 0}}, {}},
        BadShape{"RepeatedPoint", 2, 0, {}, {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, {}},
        BadShape{"NaNPoint", 2, 0, {}, {{0, 0}, {1, 0}, {kNaN, 1}}, {}},
        BadShape{"LoopOfTwo", 3, 0, {}, {{0, 0}, {1, 0}}, {}},
        BadShape{"ChainRepeat", 3, 0, {}, {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorldTest, ConvexPolygonsOfEitherWindingAreAccepted) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({.type = BodyType::Static, .position = {}});
  std::vector<Vec2> ccw{{0, 0}, {1, 0}, {1.5f, 0.5f}, {1, 1}, {0, 1}};
  std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
  // The point at (0.5, 0) lies midway on an edge. That is allowed as long as the whole shape has
  // area, unlike the Collinear row above.
  std::vector<Vec2> withPointOnEdge{{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}};
  for (const auto* pts : {&ccw, &cw, &withPointOnEdge}) {
    std::string error;
    EXPECT_TRUE(w.AddPolygon(b, *pts, {}, &error).Valid()) << error;
  }
  // Both windings of the five-point shape reach x 1.5 at this height, so both contain the point.
  // The triangle ends at x + y = 1 and does not, which leaves two.
  EXPECT_EQ(w.OverlapPoint({1.3f, 0.5f}).size(), 2u);
}

TEST(PhysicsWorldTest, DeadBodyRejectsCollidersAndNonFiniteBodyIsRefused) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({});
  ASSERT_TRUE(w.DestroyBody(b));
  EXPECT_FALSE(w.DestroyBody(b));
  std::string error;
  EXPECT_FALSE(w.AddCircle(b, 1, {}, {}, &error).Valid());
  EXPECT_FALSE(error.empty());
  BodyId reused = w.CreateBody({});
  // The slot is the same but the old id must stay dead, so an id has to differ in more than its
  // slot.
  EXPECT_EQ(reused.slot, b.slot);
  EXPECT_FALSE(w.IsAlive(b));
  // Emptied so that the text checked below can only come from CreateBody.
  error.clear();
  EXPECT_FALSE(w.CreateBody({.position = {kNaN, 0}}, &error).Valid());
  EXPECT_FALSE(error.empty());
  // One bad coordinate refuses the whole move: y stays 0 as well, although 1 would be a valid
  // value.
  w.SetPosition(reused, {kNaN, 1});
  EXPECT_EQ(w.Position(reused), (Vec2{0, 0}));
}

// A deep pool of heavy drops (shipped size, gravity x10) never satisfies Box2D's own sleeping,
// whose overlaps are never solved at the bottom; the world's own sleep rule stills it.
// Whatever lands on it wakes it again.
TEST(PhysicsWorldTest, DeepPoolOfHeavyDropsSleepsAndWakesWhenHit) {
  auto pool = [](PhysicsWorld& w) {
    StaticBox(w, {0, -0.15f}, {2.0f, 0.15f});
    StaticBox(w, {-1.85f, 3}, {0.15f, 3});
    StaticBox(w, {1.85f, 3}, {0.15f, 3});
    std::vector<BodyId> drops;
    // Eleven drops to a row, 0.3 apart, from -1.5 to 1.5 between inner wall faces at -1.7 and 1.7.
    // A drop is 0.27 wide, so none overlap at the start.
    for (int i = 0; i < 200; ++i) {
      BodyId d = w.CreateBody({.position = {-1.5f + 0.3f * static_cast<float>(i % 11), 0.2f + 0.3f * static_cast<float>(i / 11)},
                               .gravityScale = 10, .fixedRotation = true});
      w.AddCircle(d, 0.135f, {}, {.friction = 0.05f, .layer = 9});
      drops.push_back(d);
    }
    return drops;
  };
  auto awake = [](PhysicsWorld& w, const std::vector<BodyId>& ids) {
    return std::count_if(ids.begin(), ids.end(), [&](BodyId b) { return w.IsAwake(b); });
  };
  PhysicsSettings boxOnly;
  // Zero turns the world's own rule off. This first run shows that the scene really needs it; if
  // Box2D alone put the pool to sleep, the second run would show nothing.
  boxOnly.sleepTime = 0;
  PhysicsWorld plain(boxOnly);
  std::vector<BodyId> plainDrops = pool(plain);
  StepFor(plain, 8.0f);
  EXPECT_GT(awake(plain, plainDrops), 0);

  PhysicsWorld w;  // the default settings: our own rule
  std::vector<BodyId> drops = pool(w);
  StepFor(w, 8.0f);
  ASSERT_EQ(awake(w, drops), 0);
  // An equal hash after 50 more steps means the pool is exactly still, not just slow.
  const uint64_t hash = w.StateHash();
  StepFor(w, 1.0f);
  EXPECT_EQ(w.StateHash(), hash);

  BodyId stone = Drop(w, {0, 8}, 0.3f, 0, 10);
  StepFor(w, 0.5f);
  // The stone touches few drops itself, so more than 50 awake means that waking spreads through
  // the pool.
  EXPECT_GT(awake(w, drops), 50);
  StepFor(w, 8.0f);
  EXPECT_EQ(awake(w, drops), 0);
  EXPECT_FALSE(w.IsAwake(stone));
}

struct TunnelCase {
  const char* name;
  float gravityScale;
  float radius;
};

class TunnelTest : public ::testing::TestWithParam<TunnelCase> {};

// A block of drops falling 10 units onto a thin pin must pile up on it, not pass through.
TEST_P(TunnelTest, BlockOfDropsStaysOnAThinPin) {
  const TunnelCase& c = GetParam();
  PhysicsWorld w;
  const float pinTop = 0.1f;
  StaticBox(w, {0, 0}, {3.5f, 0.1f});
  std::vector<BodyId> drops;
  // Leaves a gap of 0.02 between neighbours. At radius 0.15 the spacing is 0.32 and the outer
  // columns start at 1.44 either side, well inside the pin's half width of 3.5.
  const float spacing = 2 * c.radius + 0.02f;
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 10; ++col) {
      drops.push_back(Drop(w, {(col - 4.5f) * spacing, 10 + row * spacing}, c.radius, 9,
                           c.gravityScale));
    }
  }
  StepFor(w, 4.0f);
  for (BodyId d : drops) {
    Vec2 p = w.Position(d);
    if (std::fabs(p.x) > 3.5f) continue;  // rolled off the end: not a tunnel
    EXPECT_GT(p.y, pinTop) << "drop at " << p.x << ", " << p.y;
  }
  int onPin = static_cast<int>(std::count_if(drops.begin(), drops.end(), [&](BodyId d) {
    return w.Position(d).y > pinTop;
  }));
  // Drops beyond the ends are skipped in the loop above, so this count makes sure that few of the
  // 100 left that way.
  EXPECT_GT(onPin, 80);
}

INSTANTIATE_TEST_SUITE_P(Cases, TunnelTest,
                         ::testing::Values(TunnelCase{"NormalGravity", 1, 0.15f},
                                           TunnelCase{"WaterGravityScale10", 10, 0.15f},
                                           TunnelCase{"SmallestDrops", 10, 0.12f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorldTest, FastDropDoesNotPassThroughAThinWallSideways) {
  PhysicsWorld w;
  StaticBox(w, {3, 0}, {0.1f, 3});
  // No gravity, so the drop flies level at the wall. At 200 units per second a single step would
  // cover 4 units, more than the whole way through the wall, whose faces are at 2.9 and 3.1.
  BodyId drop = w.CreateBody({.position = {0, 0}, .gravityScale = 0});
  w.AddCircle(drop, 0.12f, {});
  w.SetVelocity(drop, {200, 0});  // far above the limit: clamped at the first step
  StepFor(w, 1.0f);
  EXPECT_LT(w.Position(drop).x, 3.0f);
}

TEST(PhysicsWorldTest, MoveKinematicArrivesInOneStepAndStops) {
  PhysicsWorld w;
  BodyId pin = w.CreateBody({.type = BodyType::Kinematic, .position = {0, 0}});
  w.AddBox(pin, {1, 0.1f}, {}, 0);
  w.MoveKinematic(pin, {0.5f, 0}, 350, kDt);
  w.Step(kDt);
  EXPECT_NEAR(w.Position(pin).x, 0.5f, 1e-4f);
  EXPECT_NEAR(WrapAngle(w.AngleDeg(pin)), -10.0f, 1e-3f);  // the short way round
  EXPECT_EQ(w.Velocity(pin), (Vec2{0, 0}));
  // No new target is set before this step, so the pin must stay; speed left over from the move
  // would carry it on.
  w.Step(kDt);
  EXPECT_NEAR(w.Position(pin).x, 0.5f, 1e-4f);
}

TEST(PhysicsWorldTest, SlidingKinematicPinPushesADrop) {
  PhysicsWorld w;
  BodyId pin = w.CreateBody({.type = BodyType::Kinematic, .position = {0, 0}});
  w.AddBox(pin, {1, 0.1f}, {}, 0);
  BodyId drop = Drop(w, {1.3f, 0}, 0.15f, 0, 0);
  for (int i = 1; i <= 20; ++i) {
    // A target holds for one step, so it is set again before each one. Moving 0.1 per step makes
    // the pin travel at 5 units per second.
    w.MoveKinematic(pin, {0.1f * i, 0}, 0, kDt);
    w.Step(kDt);
  }
  EXPECT_NEAR(w.Position(pin).x, 2.0f, 1e-3f);
  // The pin's end finishes at 3.0, so a drop just touching it has its centre at 3.15. The limit of
  // 3.1 allows 0.05 of overlap.
  EXPECT_GT(w.Position(drop).x, 3.1f);  // ahead of the pin's end, not inside it
  EXPECT_GT(w.Velocity(drop).x, 0.0f);
}

TEST(PhysicsWorldTest, ForcesActOverOneStepOrEveryStep) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({.position = {0, 0}, .gravityScale = 0});
  w.AddCircle(b, 0.5f, {});
  // Forces are given as multiples of the mass, so the expected speeds follow from acceleration
  // alone: two pushes of m for 0.02 s give 0.04.
  const float m = w.Mass(b);
  w.AddForce(b, {m, 0});
  w.AddForce(b, {m, 0});  // adds up
  w.Step(kDt);
  EXPECT_NEAR(w.Velocity(b).x, 2 * kDt, 1e-5f);
  // The speed must not grow again: forces from AddForce are used up by the step they were added
  // for.
  w.Step(kDt);
  EXPECT_NEAR(w.Velocity(b).x, 2 * kDt, 1e-5f);
  w.SetConstantForce(b, {0, 7 * m});
  StepFor(w, 0.5f);
  // An acceleration of 7 over 0.5 s gives 3.5. Setting the force to zero afterwards keeps this
  // speed but stops its growth.
  EXPECT_NEAR(w.Velocity(b).y, 3.5f, 1e-3f);
  w.SetConstantForce(b, {});
  StepFor(w, 0.5f);
  EXPECT_NEAR(w.Velocity(b).y, 3.5f, 1e-3f);
}

// Box2D's inner length scale never shows: the same scene in metres gives the same figures at
// scale 1 and 4 (up to Box2D's own tolerances, which differ by the scale).
TEST(PhysicsWorldTest, LengthScaleIsInvisibleToCallers) {
  struct Seen {
    Vec2 fall, fallVelocity, pushed, kinematic, contact, rayPoint;
    float mass = 0, rayDistance = 0;
    size_t circleHits = 0;
    bool pointHit = false;
  };
  auto run = [](float scale) {
    PhysicsWorld w({.lengthScale = scale});
    EXPECT_EQ(w.Settings().lengthScale, scale);
    Seen s;
    ColliderId floor;
    StaticBox(w, {0, 0}, {3, 0.1f}, {}, &floor);
    BodyId faller = Drop(w, {0, 1.5f}, 0.2f);
    BodyId pushed = w.CreateBody({.position = {10, 0}, .gravityScale = 0});
    w.AddCircle(pushed, 0.5f, {}, {.density = 2});
    s.mass = w.Mass(pushed);
    // The force adds 10 * 0.02 = 0.2 to the speed along x and the impulse adds 1 along y. They use
    // different conversions of the length scale, so each gets its own axis.
    w.AddForce(pushed, {s.mass * 10, 0});
    w.AddImpulse(pushed, {0, s.mass});
    BodyId mover = w.CreateBody({.type = BodyType::Kinematic, .position = {-10, 0}});
    w.AddBox(mover, {0.5f, 0.1f}, {}, 0);
    w.MoveKinematic(mover, {-9.5f, 0.25f}, 0, kDt);
    w.Step(kDt);
    s.kinematic = w.Position(mover);
    // Stops at the first contact and leaves its events in place, since stepping once more would
    // clear them. The faller has 1.2 to drop, about 25 steps, so 60 is ample.
    for (int i = 0; i < 60 && w.Events().empty(); ++i) w.Step(kDt);
    s.fall = w.Position(faller);
    s.fallVelocity = w.Velocity(faller);
    s.pushed = w.Position(pushed);
    if (!w.Events().empty()) s.contact = w.Events().front().point;
    // Cast at x 1, clear of the faller at x 0, straight down from 5 to the floor's top at 0.1:
    // hence the distance of 4.9 expected below.
    auto hits = w.Raycast({1, 5}, {0, -1}, 10);
    if (!hits.empty()) {
      s.rayPoint = hits.back().point;
      s.rayDistance = hits.back().distance;
    }
    s.circleHits = w.OverlapCircle({0, 0.35f}, 0.3f).size();
    // A point 0.01 under the floor's top and 0.1 from its end, so a small error of scale in the
    // query would miss it.
    s.pointHit = w.FirstAtPoint({2.9f, 0.09f}) == floor;
    return s;
  };
  const Seen a = run(1), b = run(4);
  EXPECT_NEAR(a.mass, b.mass, 1e-4f);
  EXPECT_NEAR(a.fall.y, b.fall.y, 0.01f);
  EXPECT_NEAR(a.fallVelocity.y, b.fallVelocity.y, 0.05f);
  EXPECT_NEAR(a.pushed.x, b.pushed.x, 1e-4f);
  EXPECT_NEAR(a.pushed.y, b.pushed.y, 1e-4f);
  // The comparisons of the two runs would also hold if the push did nothing in either; this shows
  // that the body moved.
  EXPECT_GT(b.pushed.x, 10.0f);
  EXPECT_NEAR(b.kinematic.x, -9.5f, 1e-4f);
  EXPECT_NEAR(b.kinematic.y, 0.25f, 1e-4f);
  EXPECT_NEAR(a.contact.y, b.contact.y, 0.01f);
  EXPECT_NEAR(b.contact.y, 0.1f, 0.02f);
  EXPECT_NEAR(b.rayPoint.y, 0.1f, 1e-3f);
  EXPECT_NEAR(b.rayDistance, 4.9f, 1e-3f);
  EXPECT_EQ(a.circleHits, b.circleHits);
  EXPECT_TRUE(a.pointHit);
  EXPECT_TRUE(b.pointHit);
}

TEST(PhysicsWorldTest, LengthScaleChangesOnlyInAnEmptyWorld) {
  PhysicsWorld w({.lengthScale = 2});
  BodyId b = Drop(w, {0, 0});
  // Ignored while a body exists. Destroying the last one is enough to allow the change below; no
  // Clear is needed.
  w.SetSettings({.lengthScale = 8});
  EXPECT_EQ(w.Settings().lengthScale, 2.0f);
  w.DestroyBody(b);
  w.SetSettings({.lengthScale = 8});
  EXPECT_EQ(w.Settings().lengthScale, 8.0f);
  BodyId c = Drop(w, {0, 1});
  StepFor(w, 0.5f);
  EXPECT_NEAR(w.Position(c).y, 1 - 0.5f * 9.81f * 0.25f, 0.05f);
  w.SetSettings({.lengthScale = 0.5f});  // outside 1..64: the default
  EXPECT_EQ(w.Settings().lengthScale, 8.0f);  // not empty: kept
}

// Six rows of 20 drops between two walls, with heights staggered by up to 0.1 so that the pile
// tumbles as it settles. The jitter moves the first drop alone.
void BuildPile(PhysicsWorld& w, float jitter) {
  StaticBox(w, {0, 0}, {4, 0.1f});
  StaticBox(w, {-4, 3}, {0.1f, 3});
  StaticBox(w, {4, 3}, {0.1f, 3});
  for (int i = 0; i < 120; ++i) {
    Drop(w, {-3 + (i % 20) * 0.31f + (i == 0 ? jitter : 0), 1 + (i / 20) * 0.31f + (i % 3) * 0.05f});
  }
}

TEST(PhysicsWorldTest, SameSetupGivesTheSameStateHash) {
  PhysicsWorld a, b, c;
  BuildPile(a, 0);
  BuildPile(b, 0);
  BuildPile(c, 1e-3f);
  EXPECT_EQ(a.StateHash(), b.StateHash());
  // The hash must react to a shift of 0.001 in one drop before any step has run.
  EXPECT_NE(a.StateHash(), c.StateHash());
  // The three worlds are stepped in turn, so a state shared between them would make a and b drift
  // apart.
  for (int i = 0; i < 200; ++i) {
    a.Step(kDt);
    b.Step(kDt);
    c.Step(kDt);
  }
  EXPECT_EQ(a.StateHash(), b.StateHash());
  EXPECT_NE(a.StateHash(), c.StateHash());
}

TEST(PhysicsWorldTest, UserKeysAndOwnership) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({.position = {}, .userKey = 77});
  ColliderId c1 = w.AddCircle(b, 0.2f, {}, {.userKey = 5});
  ColliderId c2 = w.AddBox(b, {0.2f, 0.2f}, {1, 0}, 0, {.userKey = 6});
  EXPECT_EQ(w.BodyUserKey(b), 77u);
  EXPECT_EQ(w.BodyOf(c2), b);
  EXPECT_EQ(w.ColliderUserKey(c1), 5u);
  EXPECT_EQ(w.CollidersOf(b), (std::vector<ColliderId>{c1, c2}));
  ASSERT_TRUE(w.DestroyBody(b));
  EXPECT_FALSE(w.IsAlive(c1));
  // A dead collider answers with key 0 and not the 5 it was given.
  EXPECT_EQ(w.ColliderUserKey(c1), 0u);
  w.Clear();
  EXPECT_EQ(w.BodyCount(), 0u);
}

TEST(PhysicsWorldTest, ClearKillsOldIds) {
  PhysicsWorld w;
  BodyId b = w.CreateBody({});
  ColliderId c = w.AddCircle(b, 0.2f, {});
  w.Clear();
  BodyId fresh = w.CreateBody({});
  ColliderId freshC = w.AddCircle(fresh, 0.2f, {});
  // The slot is used again after Clear, so Clear must not start the ids afresh: the old id would
  // then equal the new one and seem alive.
  EXPECT_EQ(fresh.slot, b.slot);
  EXPECT_FALSE(w.IsAlive(b));
  EXPECT_FALSE(w.IsAlive(c));
  EXPECT_TRUE(w.IsAlive(freshC));
}

}  // namespace
}  // namespace pf
