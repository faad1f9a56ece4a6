// The order of one frame as Engine::Frame documents it, and delayed calls of dying owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// Set only between the fixture's SetUp and TearDown. TearDown nulls it before the scene is torn
// down, so an OnDestroy that runs during that teardown logs nothing.
std::vector<std::string>* g_log = nullptr;

void Say(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

struct OrderProbe : Component {
  void Awake() override { Say(gameObject()->name + ":Awake"); }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void Update() override { Say("Update"); }
  void OnDestroy() override { Say(gameObject()->name + ":OnDestroy"); }
};
PF_REGISTER_COMPONENT(OrderProbe) {}

class FrameOrderTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    g_log = &log;
  }
  void TearDown() override {
    g_log = nullptr;
    SceneTest::TearDown();
  }
  std::vector<std::string> log;
};

// Suspends once and then logs, so its entry marks the point in a frame where waiting sequences are
// resumed.
Sequence SayNextFrame() {
  co_await NextFrame();
  Say("sequence");
}

TEST_F(FrameOrderTest, EveryPhaseHasItsPlaceWhateverOrderTheServicesCameIn) {
  // Particles installed before tweens: the frame's order must not follow install order.
  InstallParticles();
  InstallTweens();
  test::TempDir assets;
  test::WriteFile(assets.path() / "scenes/OrderNext.json",
                  R"({"objects": [{"name": "Next", "components": [{"type": "OrderProbe"}]}]})");
  engine().SetAssetDir(assets.str());

  GameObject* emitter = engine().CreateObject("Emitter");
  auto* ps = emitter->AddComponent<ParticleSystem>();
  ps->loop = true;
  ps->rateOverTime = 600;  // ten a frame
  // With no speed a particle stays where it was born, so its position shows where the emitter
  // stood at emission. Had the particles run before the tween, the newest would lag by a frame's
  // movement, about 0.017 units against the 1e-4 allowed.
  ps->startSpeed = 0;
  ps->Play();
  PlayTween(MoveX(emitter, 1, 1).SetEase(Ease::Linear));
  Run(0.25);
  // The newest particle is born where the tween has just put the emitter.
  ASSERT_GT(ps->particleCount(), 0);
  EXPECT_NEAR(ps->particles().back().position.x, emitter->transform().position().x, 1e-4);

  GameObject* probe = engine().CreateObject("Probe");
  auto* p = probe->AddComponent<OrderProbe>();
  GameObject* doomed = engine().CreateObject("Doomed");
  doomed->AddComponent<OrderProbe>();
  Run(0.1);  // both started
  // Drops the Awake and update entries of the warm-up, leaving the log to the single frame below.
  log.clear();
  p->Invoke("call", 0, [] { Say("delayed"); });
  p->StartSequence(SayNextFrame());
  PlayTween(ValueTo(probe, 0, 1, 1, [](float) { Say("tween"); }));
  engine().SetRenderHook([] { Say("draw"); });
  // Both requests are made before the frame but take effect after its draw: first the doomed
  // object goes, then the old scene with Probe, then the new scene wakes. Doomed carries a probe
  // too, yet only one FixedUpdate and one Update are expected, since an object marked for
  // destruction gets no more of them.
  Destroy(doomed);
  engine().LoadScene("OrderNext");
  engine().Frame(Time().fixedDeltaTime);  // one fixed step
  EXPECT_EQ(log, (std::vector<std::string>{"FixedUpdate", "Update", "delayed", "sequence", "tween", "draw",
                                           "Doomed:OnDestroy", "Probe:OnDestroy", "Next:Awake"}));
}

struct Owner : Component {};
PF_REGISTER_COMPONENT(Owner) {}

TEST_F(FrameOrderTest, DelayedCallsOfADestroyedOwnerNeverFire) {
  enum class Kind { Once, Repeating, Realtime };
  // destroyComponent removes the component and leaves its GameObject alive, so the calls have to
  // be tied to the component and not just to the object.
  struct Case { const char* name; Kind kind; bool destroyComponent; };
  for (Case c : {Case{"once", Kind::Once, false}, Case{"repeating", Kind::Repeating, false},
                 Case{"real time", Kind::Realtime, false}, Case{"component only", Kind::Once, true}}) {
    SCOPED_TRACE(c.name);
    GameObject* o = engine().CreateObject("Owner");
    auto* owner = o->AddComponent<Owner>();
    int fired = 0;
    switch (c.kind) {
      case Kind::Once: owner->Invoke("x", 0, [&] { ++fired; }); break;
      case Kind::Repeating: owner->InvokeRepeating("x", 0, 0.01, [&] { ++fired; }); break;
      case Kind::Realtime: owner->InvokeRealtime("x", 0, [&] { ++fired; }); break;
    }
    // Destroyed in the same frame, before the delayed calls run.
    if (c.destroyComponent) engine().Destroy(owner);
    else Destroy(o);
    // Thirty frames, enough for a surviving 0.01 s repeat to show up many times over.
    Run(0.5);
    EXPECT_EQ(fired, 0);
  }
}

TEST_F(FrameOrderTest, DelayedCallsStillFireForAnInactiveOrDisabledOwner) {
  GameObject* o = engine().CreateObject("Owner");
  auto* owner = o->AddComponent<Owner>();
  int once = 0, repeated = 0, real = 0;
  owner->Invoke("once", 0.1, [&] { ++once; });
  owner->InvokeRepeating("rep", 0, 0.1, [&] { ++repeated; });
  owner->InvokeRealtime("real", 0.1, [&] { ++real; });
  // Switched off before any frame has run, so all three calls come due while the owner is
  // inactive.
  o->SetActive(false);
  Run(0.55);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(real, 1);
  // Due at 0, 0.1 and so on up to 0.5, which makes six; five allows for one slipping past the end
  // through rounding.
  EXPECT_GE(repeated, 5);
  o->SetActive(true);
  owner->SetEnabled(false);
  int before = repeated;
  Run(0.2);
  EXPECT_GT(repeated, before);
}

}  // namespace
