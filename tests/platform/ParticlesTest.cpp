/*
 * Drives particle systems through whole engine frames and checks how many particles live, where
 * they are and whom their hits are reported to. Most tests take a silent system from System, set
 * its fields, call Play and step time with Run; those about data build objects from JSON through
 * Load or a temporary prefab instead. HitLog sits on the objects involved in a collision and keeps
 * what it was told for the test to read afterwards. The engine, the random generator and the asset
 * folder are global, so the fixture sets them up and restores them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/time/clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// Records particle hits; optionally uses up the particle that hit, as a creature eating gas does.
struct HitLog : Component {
  std::vector<std::string> hits;
  std::vector<ParticleCollisionEvent> events;
  bool consume = false;
  // Called on the struck object and on the system's own object alike, and the name is logged in
  // both cases. Only the struck side goes on to fetch the events, because there `other` carries a
  // ParticleSystem.
  void OnParticleCollision(GameObject* other) override {
    hits.push_back(other ? other->name : "?");
    ParticleSystem* ps = other ? other->GetComponent<ParticleSystem>() : nullptr;
    if (!ps) return;  // we are the system's own object: `other` is what was hit
    GetCollisionEvents(ps, gameObject(), events);
    if (!consume || events.empty()) return;
    std::vector<Particle> buf;
    int n = ps->GetParticles(buf);
    for (int i = 0; i < n; ++i) {
      // Events do not say which particle they belong to, so the first one within a unit of the
      // first hit is taken. The break limits the loss to one particle per call, even when several
      // hit together.
      if (Vec3::Distance(buf[static_cast<size_t>(i)].position, events[0].intersection) < 1) {
        // A negative lifetime marks the particle as spent. The change is made in buf and reaches
        // the system only through SetParticles below.
        buf[static_cast<size_t>(i)].remainingLifetime = -1;
        break;
      }
    }
    ps->SetParticles(buf);
  }
};
PF_REGISTER_COMPONENT(HitLog) {}

class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SetLogToStderr(false);
    ClearLogHistory();
    InstallPhysics();
    InstallParticles();
    Physics().ResetLayerCollisions();
    // A fixed seed makes emission the same from run to run.
    GameRandom().Seed(42);
  }
  void TearDown() override {
    Engine::Get().Reset();
    // A test may have pointed the asset folder at a temporary directory, so the shipped one is put
    // back for whatever runs next.
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    SetLogToStderr(true);
  }
  static void Run(float seconds) {
    // Rounds to whole frames of 1/60 s: 0.25 s is 15 frames, 1.1 s is 66.
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) engine().Frame(1.0f / 60);
  }
  static ParticleSystem* System(const std::string& name, Vec2 at) {
    GameObject* g = engine().CreateObject(name);
    g->transform().SetPosition(at);
    auto* ps = g->AddComponent<ParticleSystem>();  // plays on awake with the defaults
    // Stopped at once, so nothing emitted with the default settings mixes into a test's counts.
    // The caller sets the fields and then calls Play.
    ps->Stop(true);
    return ps;
  }
  // On failure the list is empty and the message goes to err if one was given. On success the
  // roots are all added to the scene before GoLive is called for them together.
  static std::vector<GameObject*> Load(const std::string& json, std::string* err = nullptr) {
    std::vector<GameObject*> roots;
    std::string e;
    if (!BuildObjectsFromJson(json, "fx.json", engine().LiveSceneId(), false, roots, e)) {
      if (err) *err = e;
      return {};
    }
    for (GameObject* r : roots) engine().AddRoot(r);
    engine().GoLive(roots);
    return roots;
  }
};

TEST_F(ParticlesTest, BurstsEmitTheirCountAtTheirTimeUpToTheMaximum) {
  ParticleSystem* ps = System("Fx", {0, 0});
  ps->rateOverTime = 0;
  // Outlasts the test, so the live count equals everything emitted so far.
  ps->startLifetime = 5;
  ps->duration = 1;
  ps->bursts = {{0.5f, 5}, {0, 12}};  // written out of order
  ps->Play();
  Run(1.0f / 60);
  EXPECT_EQ(ps->particleCount(), 12);
  Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 12);
  // Brings the time to about 0.62 s, past the burst at 0.5 s: 12 + 5 = 17. The check before it, at
  // about 0.42 s, still sees only the first burst.
  Run(0.2f);
  EXPECT_EQ(ps->particleCount(), 17);
  Run(1.0f);
  EXPECT_EQ(ps->particleCount(), 17);  // not looping: no second round

  ParticleSystem* capped = System("Capped", {0, 0});
  capped->rateOverTime = 0;
  capped->maxParticles = 50;
  capped->bursts = {{0, 300}};
  capped->Play();
  Run(0.1f);
  EXPECT_EQ(capped->particleCount(), 50);
}

TEST_F(ParticlesTest, LoopingSystemRepeatsItsBursts) {
  ParticleSystem* ps = System("Loop", {0, 0});
  ps->rateOverTime = 0;
  // Longer than the run, so no round's particles die before the count: 3 rounds of 3 make 9.
  ps->startLifetime = 10;
  ps->loop = true;
  ps->duration = 0.5f;
  ps->bursts = {{0, 3}};
  ps->Play();
  Run(1.1f);  // rounds start at 0, 0.5 and 1.0
  EXPECT_EQ(ps->particleCount(), 9);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticlesTest, RateEmitsOverTheDurationAndParticlesDieAtTheirLifetime) {
  ParticleSystem* ps = System("Rate", {0, 0});
  ps->rateOverTime = 30;
  ps->duration = 1;
  ps->startLifetime = 0.5f;
  ps->gravityModifier = 1;
  ps->startColor = {1, 0, 0, 1};
  ps->endColor = {0, 0, 1, 0};
  ps->Play();
  Run(0.25f);
  int early = ps->particleCount();
  // 30 a second for 0.25 s is 7.5, hence the tolerance of one.
  EXPECT_NEAR(early, 7, 1);
  // Older particles have moved down and faded towards the end colour.
  const Particle& oldest = ps->particles().front();
  EXPECT_LT(oldest.velocity.y, ps->startSpeed);
  EXPECT_LT(oldest.color.r, 1.0f);
  EXPECT_GT(oldest.color.b, 0.0f);
  Run(0.5f);
  EXPECT_NEAR(ps->particleCount(), 15, 1);  // half a second of emission alive at a time
  // Now at 1.05 s: emission is over, but the system counts as playing while particles are still
  // alive.
  Run(0.3f);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);  // emission ended at 1 s, the last died 0.5 s later
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, CollisionReportsTheIntersectionToBothSides) {
  GameObject* wall = engine().CreateObject("Wall");
  wall->transform().SetPosition({3, 0});
  wall->SetLayer(9);
  wall->AddComponent<BoxCollider2D>()->size = {1, 10};  // left face at x = 2.5
  auto* wallLog = wall->AddComponent<HitLog>();
  wallLog->consume = true;
  // Not on the layers the particles collide with, and a trigger: both are passed through.
  GameObject* glass = engine().CreateObject("Glass");
  glass->transform().SetPosition({1, 0});
  glass->AddComponent<BoxCollider2D>()->size = {0.2f, 10};
  GameObject* mist = engine().CreateObject("Mist");
  mist->transform().SetPosition({2, 0});
  mist->SetLayer(9);
  auto* mistBox = mist->AddComponent<BoxCollider2D>();
  mistBox->size = {0.2f, 10};
  mistBox->SetTrigger(true);

  ParticleSystem* ps = System("Gas", {0, 0});
  auto* selfLog = ps->gameObject()->AddComponent<HitLog>();
  ps->rateOverTime = 0;
  ps->direction = {1, 0};
  ps->spreadAngle = 0;
  ps->startSpeed = 10;
  ps->startLifetime = 5;
  ps->collisionEnabled = true;
  // Bit 9 stands for layer 9, where the wall and the mist are. The glass is left out by this mask,
  // the mist by being a trigger.
  ps->collidesWith = 1 << 9;
  ps->bounce = 0.5f;
  // Two particles with the same path and speed reach the wall in the same step, after about 0.25
  // s, so one call has to cover two events.
  ps->bursts = {{0, 2}};
  ps->Play();
  Run(0.5f);

  ASSERT_EQ(wallLog->hits, (std::vector<std::string>{"Gas"}));  // once per step with hits
  ASSERT_EQ(wallLog->events.size(), 2u);
  const ParticleCollisionEvent& e = wallLog->events[0];
  EXPECT_NEAR(e.intersection.x, 2.5f, 1e-3f);
  EXPECT_NEAR(e.intersection.y, 0.0f, 1e-3f);
  EXPECT_NEAR(e.normal.x, -1.0f, 1e-4f);
  // The event holds the speed of arrival, before the bounce: 10 here, while the surviving particle
  // below moves at -5.
  EXPECT_NEAR(e.velocity.x, 10.0f, 1e-3f);
  EXPECT_EQ(e.other, wall);
  EXPECT_EQ(selfLog->hits, (std::vector<std::string>{"Wall"}));
  // One particle was used up by the wall; the other bounced back at half speed.
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_NEAR(ps->particles()[0].velocity.x, -5.0f, 1e-3f);
  EXPECT_LT(ps->particles()[0].position.x, 2.5f);
  // Events belong to the step they happened in.
  std::vector<ParticleCollisionEvent> now;
  EXPECT_EQ(GetCollisionEvents(ps, wall, now), 0);
}

TEST_F(ParticlesTest, HitOnAChildColliderCountsForTheBodyAbove) {
  // The collider is on the child and the body and HitLog are on the parent. The parent gets the
  // call, while the event names the child that was touched. Enemy at x = 3 with a radius of 0.5
  // puts the hit at 2.5.
  std::vector<GameObject*> roots = Load(R"({"objects": [
    {"name": "Enemy", "position": [3, 0], "layer": 0, "components": [
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "HitLog"}],
     "children": [{"name": "Skin", "components": [{"type": "CircleCollider2D", "radius": 0.5}]}]},
    {"name": "Gas", "components": [{"type": "ParticleSystem", "playOnAwake": true, "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 1}], "direction": [1, 0], "spreadAngle": 0, "startSpeed": 10,
        "collisionEnabled": true, "collidesWith": 1, "startLifetime": 3}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  Run(0.5f);
  auto* log = roots[0]->GetComponent<HitLog>();
  EXPECT_EQ(log->hits, (std::vector<std::string>{"Gas"}));
  ASSERT_EQ(log->events.size(), 1u);
  EXPECT_EQ(log->events[0].other->name, "Skin");
  EXPECT_NEAR(log->events[0].intersection.x, 2.5f, 1e-3f);
}

TEST_F(ParticlesTest, PlayAtCopiesTheEffectAndTheCopyRemovesItself) {
  namespace fs = std::filesystem;
  test::TempDir tmp("pinfish-fx");
  fs::path dir = tmp.path();
  fs::create_directories(dir / "prefabs");
  std::ofstream(dir / "prefabs" / "Splash.json") << R"({"name": "Splash", "components": [{"type": "ParticleSystem",
      "playOnAwake": false, "duration": 0.2, "rateOverTime": 0, "bursts": [{"time": 0, "count": 6}],
      "startLifetime": 0.3, "startSpeed": 0}]})";
  engine().SetAssetDir(dir.string());
  GameObject* tpl = engine().LoadResource("Splash");
  ASSERT_NE(tpl, nullptr);

  ParticleSystem* ps = ParticleSystem::PlayAt(tpl, {4, 5, 0});
  ASSERT_NE(ps, nullptr);
  // A Ref turns false once its object is destroyed, which lets the test ask about the copy after
  // it has removed itself.
  Ref<GameObject> copy(ps->gameObject());
  EXPECT_NE(copy.get(), tpl);
  EXPECT_EQ(copy->transform().position(), (Vec3{4, 5, 0}));
  EXPECT_TRUE(ps->isPlaying());
  Run(1.0f / 60);
  ASSERT_EQ(ps->particleCount(), 6);
  EXPECT_NEAR(ps->particles()[0].position.x, 4.0f, 1e-4f);
  Run(1.0f);
  EXPECT_FALSE(copy);  // all particles gone, emission over: removed
  EXPECT_NE(engine().LoadResource("Splash"), nullptr);
  EXPECT_EQ(tpl->GetComponent<ParticleSystem>()->particleCount(), 0);  // the template never plays

  // A looping copy keeps going; a stopped one goes once its particles are gone.
  ParticleSystem* again = ParticleSystem::PlayAt(tpl, {0, 0, 0});
  Ref<GameObject> second(again->gameObject());
  // Set on the copy after it has started, and still enough to keep it past the 0.5 s (0.2 s
  // duration plus 0.3 s lifetime) after which the first copy was gone.
  again->loop = true;
  Run(1.0f);
  EXPECT_TRUE(second);
  // Ends emission but lets living particles finish; they last at most 0.3 s, so half a second is
  // enough for the copy to go.
  again->Stop();
  Run(0.5f);
  EXPECT_FALSE(second);

  EXPECT_EQ(ParticleSystem::PlayAt(nullptr, {0, 0, 0}), nullptr);
  engine().SetAssetDir(PINFISH_ASSET_DIR);
}

TEST_F(ParticlesTest, DesignerFieldsLoadAndBadOnesFailWithTheirPath) {
  std::vector<GameObject*> roots = Load(R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem",
      "bursts": [{"time": 0.25, "count": 4}], "look": "puff", "endColor": "#ff000080", "collidesWith": 512}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* ps = roots[0]->GetComponent<ParticleSystem>();
  ASSERT_EQ(ps->bursts.size(), 1u);
  EXPECT_FLOAT_EQ(ps->bursts[0].time, 0.25f);
  EXPECT_EQ(ps->bursts[0].count, 4);
  EXPECT_EQ(ps->look, "puff");

  struct Case {
    const char* fields;
    const char* path;
    const char* message;
  };
  // Each case has the fields to splice in, the part of the JSON path the error must name and a
  // word its message must hold. Errors inside a burst have to point at the array element, the
  // others at the component.
  const Case cases[] = {
      {R"("bursts": [{"time": 0, "count": -1}])", "/bursts[0]", "count"},
      {R"("bursts": [{"time": 0, "cuont": 3}])", "/bursts[0]", "unknown burst key"},
      {R"("bursts": [5])", "/bursts[0]", "expected a burst"},
      {R"("look": "smoke")", "/components/0", "look"},
      {R"("duration": 0)", "/components/0", "duration"},
      {R"("lifetimeLoss": 2)", "/components/0", "lifetimeLoss"},
  };
  for (const Case& c : cases) {
    std::string err;
    std::string json = std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "ParticleSystem", )") +
                       c.fields + "}]}]}";
    EXPECT_TRUE(Load(json, &err).empty()) << c.fields;
    EXPECT_NE(err.find(std::string("fx.json: /objects/0/components/0") ), std::string::npos) << err;
    EXPECT_NE(err.find(c.path), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(ParticlesTest, SameSeedSameParticles) {
  auto shoot = [] {
    // Reseeded on every call, so the second spray draws the same random numbers as the first.
    GameRandom().Seed(7);
    ParticleSystem* ps = System("Spray", {0, 0});
    ps->rateOverTime = 50;
    ps->spreadAngle = 40;
    ps->shapeRadius = 0.5f;
    ps->startSpeedMax = 4;
    ps->Play();
    Run(0.5f);
    std::vector<Particle> out;
    ps->GetParticles(out);
    // Removed, with one frame to carry it out, so that the first system is gone before the second
    // starts.
    Destroy(ps->gameObject());
    Run(1.0f / 60);
    return out;
  };
  std::vector<Particle> a = shoot(), b = shoot();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 10u);
  // Guards against a hollow pass: without sideways movement the two runs could match even if no
  // random angle had been drawn.
  bool spread = false;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    spread = spread || std::fabs(a[i].velocity.x) > 0.1f;
  }
  EXPECT_TRUE(spread);
}

}  // namespace
