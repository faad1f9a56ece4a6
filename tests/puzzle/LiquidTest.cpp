// Liquid drops and their emitters in small physics scenes: the drop templates
// come from assets/prefabs/LiquidPhysics.
#include <gtest/gtest.h>

#include <string>

#include "flow/GameManager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "puzzle/DynamicParticle.h"
#include "puzzle/ParticleGenerator.h"
#include "puzzle/PinPuller.h"
#include "puzzle/WaterCollision.h"
#include "puzzle/WaterCreator.h"
#include "puzzle/WaterGenerator.h"

using namespace pf;

namespace {

// One simulated frame. Times in the tests turn into frame counts through it: 0.2 s is 12 frames,
// 1.5 s is 90.
constexpr float kDt = 1.0f / 60;

// Fixture for scenes built in code: a test creates emitters or single drops, steps the engine with
// Run, then reads the resulting objects back. SetUp starts a new engine run and TearDown resets
// it, so tests don't clean up after themselves.
class LiquidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().StartRun();
    SettingsStore::Close();
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    InstallPhysics();
    engine().SetInputHook([] { Input().BeginFrame(); });
    Screen() = {720, 1280};
    // Pins react to taps only while play is active, so the pin test below depends on this flag.
    GameManager::gameActive = true;
    GameObject* cam = engine().CreateObject("Main Camera");
    // An orthographic size of 10 shows 20 world units over 1280 pixels, 64 pixels per unit, with
    // the origin in the middle of the screen.
    cam->AddComponent<Camera>()->orthographicSize = 10;
  }
  void TearDown() override { engine().Reset(); }

  void Run(float seconds, float dt = kDt) {
    // Rounds to the nearest whole frame. Without the 0.5, a quotient that came out just under 90
    // would be cut to 89 and the run would end one frame early. Run(kDt) is exactly one frame.
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) engine().Frame(dt);
  }

  GameObject* Box(const std::string& name, Vec3 at, Vec2 size) {
    GameObject* o = engine().CreateObject(name);
    o->transform().SetPosition(at);
    o->SetActive(false);  // the collider takes its size when it wakes
    o->AddComponent<BoxCollider2D>()->size = size;
    o->SetActive(true);
    return o;
  }

  // Uses EXPECT because ASSERT macros need a function that returns void. A failed load is
  // therefore reported with the engine's error, but null is still returned to the caller.
  static GameObject* Template(const std::string& path) {
    GameObject* t = engine().LoadResource(path);
    EXPECT_NE(t, nullptr) << engine().LastError();
    return t;
  }

  // The drop has not run a frame when this returns. Tests that read its image or its water state
  // first call Run(kDt); SetState may be called straight away.
  DynamicParticle* SmartDrop(Vec3 at) {
    GameObject* d = Instantiate(Template("LiquidPhysics/DynamicParticle"));
    d->transform().SetPosition(at);
    return d->GetComponent<DynamicParticle>();
  }

  // Returns the list by value, so a test can keep it across frames that add or remove children.
  // The pointers are raw: a test that expects an object to vanish watches it through a Ref
  // instead.
  static std::vector<GameObject*> Children(GameObject* o) { return o->transform().children(); }
};

TEST_F(LiquidTest, BlockHeldByAPinFallsWhenThePinIsPulled) {
  // A 10-unit pin under a 4 x 6 block of water, the drop spacing 0.32 units.
  // A pin that moves carries a kinematic body, so that what rests on it wakes when it goes.
  GameObject* pin = Box("Pin", {0, 0}, {10, 0.4f});
  pin->tag = "Pin";
  pin->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  auto* puller = pin->AddComponent<PinPuller>();
  GameObject* target = engine().CreateObject("PinTarget");
  target->transform().SetPosition({12, 0});
  puller->targetPoint = target;

  GameObject* block = engine().CreateObject("Water");
  // Six columns 0.32 apart span 1.6 units, so a first column at -0.8 centres the block over the
  // pin. Three row gaps down from 1.5 put the lowest row at 0.54, above the bar's top edge at 0.2.
  block->transform().SetPosition({-0.8f, 1.5f});
  block->transform().SetLocalScale({0.32f, 0.32f, 1});
  auto* wc = block->AddComponent<WaterCreator>();
  wc->waterParticle = Template("LiquidPhysics/WaterDrop");
  wc->rows = 4;
  wc->columns = 6;
  // Chooses the block laid out once. The stream tests leave this flag at its default and get drops
  // poured over time.
  wc->isPipe = false;
  Run(1.5f);

  std::vector<GameObject*> drops = Children(block);
  ASSERT_EQ(drops.size(), 24u);
  for (GameObject* d : drops) {
    EXPECT_EQ(d->GetComponent<Rigidbody2D>()->gravityScale, 10);
    EXPECT_GT(d->transform().position().y, 0.2f) << "held above the pin";
  }
  // The bar reaches from -5 to 5 and the water only from -0.8 to 0.8, so x = 3 hits the pin well
  // clear of the drops. On screen that is 360 + 3 * 64 = 552 pixels across.
  Vec2 p = Camera::main()->WorldToScreenPoint({3, 0});
  Input().Push({InputEvent::Type::PointerDown, p});
  // The press gets a frame of its own before the release is queued.
  Run(kDt);
  Input().Push({InputEvent::Type::PointerUp, p});
  Run(1.5f);
  // At the pin's 25 units per second, 12 units take about 0.48 s, so 1.5 s also leaves time for
  // the water to fall. The bar then spans 7 to 17, out from under the block.
  EXPECT_EQ(pin->transform().position().x, 12);
  int below = 0;
  for (GameObject* d : drops) below += d->transform().position().y < -3 ? 1 : 0;
  EXPECT_EQ(below, 24);
}

TEST_F(LiquidTest, BlockIsLaidOutRowsDownColumnsAcross) {
  GameObject* block = engine().CreateObject("Water");
  block->transform().SetPosition({1, 2});
  block->transform().SetLocalScale({0.5f, 0.5f, 1});
  auto* wc = block->AddComponent<WaterGenerator>();
  wc->waterParticle = Template("LiquidPhysics/WaterDrop");
  wc->rows = 2;
  wc->columns = 3;
  wc->GScale = 2;
  wc->isGasLevel = true;
  Run(kDt);
  std::vector<GameObject*> drops = Children(block);
  ASSERT_EQ(drops.size(), 6u);
  // Positions are in the block's local units, one per drop, so its 0.5 scale sets the spacing in
  // the world. Drops are stored row by row: index 5 is row 1, column 2, at (2, -1).
  EXPECT_EQ(drops[0]->transform().localPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(drops[2]->transform().localPosition(), Vec3(2, 0, 0));
  EXPECT_EQ(drops[5]->transform().localPosition(), Vec3(2, -1, 0));
  for (GameObject* d : drops) {
    // Ten times the GScale of 2 set above.
    EXPECT_EQ(d->GetComponent<Rigidbody2D>()->gravityScale, 20);
    // WaterCollision is the component that lets gas particles remove a drop, as the last test in
    // this file shows.
    EXPECT_NE(d->GetComponent<WaterCollision>(), nullptr);
  }
}

// Block size and the drops expected to carry the effects. In the cases used, glow sits on the last
// row and smoke on the first, both in column columns / 2 in whole numbers: 5 / 2 and 4 / 2 both
// give 2.
struct LavaCase {
  int rows, columns;
  int glowRow, smokeRow, column;
};

TEST_F(LiquidTest, LavaBlockPutsGlowAndSmokeOnTheChosenDrops) {
  // The same glow and smoke objects serve every case although each block is destroyed at the end
  // of its turn, so the creator must attach copies to the drops and leave these two alone.
  GameObject* glow = engine().CreateObject("Glow");
  glow->SetActive(false);
  GameObject* smoke = engine().CreateObject("Smoke");
  smoke->SetActive(false);
  for (LavaCase k : {LavaCase{4, 5, 3, 0, 2}, LavaCase{1, 5, 0, 0, 2}, LavaCase{4, 4, 3, 0, 2}}) {
    SCOPED_TRACE(std::to_string(k.rows) + "x" + std::to_string(k.columns));
    GameObject* block = engine().CreateObject("Lava");
    block->transform().SetPosition({0, 20});
    auto* wc = block->AddComponent<WaterCreator>();
    wc->waterParticle = Template("LiquidPhysics/LavaDrop");
    wc->lavaParticleRef = glow;
    wc->lavaSmokeRef = smoke;
    wc->_liquidType = liquidType::lava;
    wc->rows = k.rows;
    wc->columns = k.columns;
    wc->isPipe = false;
    Run(kDt);
    std::vector<GameObject*> drops = Children(block);
    // Has to stop the test on a mismatch, because the loops below index the list by row and
    // column.
    ASSERT_EQ(static_cast<int>(drops.size()), k.rows * k.columns);
    for (int r = 0; r < k.rows; ++r) {
      for (int c = 0; c < k.columns; ++c) {
        // Row-major index: in the 4 x 5 block, row 3, column 2 is drop 17.
        GameObject* d = drops[static_cast<size_t>(r * k.columns + c)];
        EXPECT_EQ(d->GetComponent<Rigidbody2D>()->gravityScale, 4);
        bool wantGlow = r == k.glowRow && c == k.column, wantSmoke = r == k.smokeRow && c == k.column;
        // Compares presence on each drop, so a stray extra effect fails as surely as a missing
        // one. In the one-row case both effects belong to the same drop.
        EXPECT_EQ(d->transform().Find("Glow") != nullptr, wantGlow) << r << "," << c;
        EXPECT_EQ(d->transform().Find("Smoke") != nullptr, wantSmoke) << r << "," << c;
        if (GameObject* g = d->transform().Find("Glow")) {
          EXPECT_EQ(g->transform().localPosition(), Vec3(0, 0, 0));
        }
      }
    }
    pf::Destroy(block);
  }
}

TEST_F(LiquidTest, StreamPoursOneDropPerFifthOfASecondThatLivesFiveSeconds) {
  GameObject* container = engine().CreateObject("Container");
  GameObject* pipe = engine().CreateObject("Pipe");
  pipe->transform().SetPosition({2, 3});
  auto* wc = pipe->AddComponent<WaterCreator>();
  wc->waterParticle = Template("LiquidPhysics/WaterDrop");
  wc->waterContainer = container;
  Run(1.0f);  // 60 frames: a drop every 12 or 13 frames, never more often
  std::vector<GameObject*> drops = Children(container);
  // 60 frames give 5 drops at 12 frames each and 4 at 13. Both are accepted because summed float
  // steps may reach 0.2 s one frame late.
  ASSERT_GE(drops.size(), 4u);
  ASSERT_LE(drops.size(), 5u);
  EXPECT_EQ(drops[0]->transform().localScale(), Vec3(2.5f, 2.5f, 2.5f));
  EXPECT_EQ(drops[0]->GetComponent<Rigidbody2D>()->gravityScale, 1);
  // Only x is compared, since the drop is already falling from the pipe's height.
  EXPECT_NEAR(drops.back()->transform().position().x, 2, 1e-4);
  Run(6.0f);  // old drops go after 5 s: the running stream stays near 25
  size_t n = Children(container).size();
  // Five seconds of life hold 25 drops at 12 frames apart and about 23 at 13, which gives the
  // range its lower end.
  EXPECT_GE(n, 23u);
  EXPECT_LE(n, 26u);
  wc->SetEnabled(false);  // switched off: no more drops, the rest run out
  // Longer than a drop's 5 s life, so even one poured just before the switch-off is gone.
  Run(5.5f);
  EXPECT_EQ(Children(container).size(), 0u);
}

TEST_F(LiquidTest, LongFramesPourExactlyOneDropEach) {
  GameObject* container = engine().CreateObject("Container");
  auto* wc = engine().CreateObject("Pipe")->AddComponent<WaterCreator>();
  wc->waterParticle = Template("LiquidPhysics/WaterDrop");
  wc->waterContainer = container;
  Run(1.0f, 0.25f);  // 4 frames of 0.25 s
  // Carrying the spare 0.05 s of each frame over would make 5 drops in this second. Exactly 4
  // means the excess is dropped and a frame pours at most one.
  EXPECT_EQ(Children(container).size(), 4u);
}

TEST_F(LiquidTest, GeneratorNeverPours) {
  GameObject* container = engine().CreateObject("Container");
  auto* wg = engine().CreateObject("Pipe")->AddComponent<WaterGenerator>();
  wg->waterParticle = Template("LiquidPhysics/WaterDrop");
  wg->waterContainer = container;
  Run(2.0f);
  EXPECT_EQ(Children(container).size(), 0u);
  // The timer still adds up frame time over the 2 s, but reaching the pouring interval neither
  // makes a drop nor resets it.
  EXPECT_NEAR(wg->interval, 2.0f, 1e-3);
}

TEST_F(LiquidTest, WaterTouchingLavaBecomesGasThatRises) {
  Box("Floor", {0, -0.4f}, {4, 0.4f});
  DynamicParticle* lava = SmartDrop({0, 0});
  lava->SetState(STATES::LAVA);
  lava->particleLifeTime = 1000;  // as a generator's drops: it outlives the test
  Run(0.5f);  // the lava settles on the floor
  DynamicParticle* water = SmartDrop({0, 1.5f});
  // The drop is destroyed later in the test, and the Ref is what can be checked after that.
  Ref<DynamicParticle> waterRef = water;
  Run(kDt);
  ASSERT_EQ(water->currentState, STATES::WATER);
  EXPECT_EQ(water->particleLifeTime, 3.0f);
  Run(0.8f);  // falls onto the lava
  ASSERT_EQ(water->currentState, STATES::GAS);
  EXPECT_EQ(lava->currentState, STATES::LAVA);
  // The change replaces the 3 s life of water with the shorter one of gas.
  EXPECT_EQ(water->particleLifeTime, 1.5f);
  auto* rb = water->GetComponent<Rigidbody2D>();
  EXPECT_EQ(rb->gravityScale, 0);
  EXPECT_EQ(water->gameObject()->layer(), LayerByName("Gas"));
  // Each state has a child image named after it. The current one must be switched on and the
  // previous one off, or the drop would be drawn as both.
  EXPECT_EQ(water->currentImage.get(), water->gameObject()->transform().Find("Gas"));
  EXPECT_TRUE(water->gameObject()->transform().Find("Gas")->activeSelf());
  EXPECT_FALSE(water->gameObject()->transform().Find("Water")->activeSelf());
  float y0 = water->transform().position().y;
  Run(0.5f);
  EXPECT_GT(rb->velocity().y, 0);
  EXPECT_GT(water->transform().position().y, y0 + 0.1f);
  // Its shrinking restarted at the change: well under 1.5 s old, it still has size.
  EXPECT_GT(water->transform().localScale().x, 0.3f);
  Run(1.2f);
  // About 2.5 s have passed since the water was made, less than its original 3 s, so only the
  // shorter gas life explains its removal. At least 1.7 s have passed since the change.
  EXPECT_FALSE(waterRef) << "a gas drop is gone 1.5 s after its change";
  EXPECT_EQ(lava->currentState, STATES::LAVA);
}

TEST_F(LiquidTest, OnlyWaterReactsToLava) {
  Box("Floor", {0, -0.4f}, {4, 0.4f});
  DynamicParticle* lava = SmartDrop({0, 0});
  lava->SetState(STATES::LAVA);
  // Placed one unit above the first drop and slightly to the side, so it comes down onto it.
  DynamicParticle* lava2 = SmartDrop({0.1f, 1.0f});
  lava2->SetState(STATES::LAVA);
  Run(1.0f);
  EXPECT_EQ(lava->currentState, STATES::LAVA);
  EXPECT_EQ(lava2->currentState, STATES::LAVA);
  EXPECT_EQ(lava->gameObject()->layer(), 11);  // counted as lava, never as water
}

TEST_F(LiquidTest, DropStretchesWithSidewaysSpeedAndShrinksOverItsLife) {
  DynamicParticle* d = SmartDrop({0, 5});
  Ref<DynamicParticle> ref = d;
  Run(kDt);
  GameObject* img = d->currentImage.get();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->transform().localScale().x, 1);
  // Without gravity the drop keeps a purely sideways velocity, so the stretch can be computed
  // exactly.
  d->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  d->GetComponent<Rigidbody2D>()->SetVelocity({15, 0});
  Run(kDt);
  EXPECT_NEAR(img->transform().localScale().x, 1.5f, 1e-3);  // 1 + 15 / 30
  EXPECT_EQ(img->transform().localScale().y, 1);
  Run(1.5f - 2 * kDt);
  // 90 frames, or 1.5 s, is half of the 3 s life: 1 - 1.5 / 3 = 0.5. The tolerance allows about
  // three frames of shrinking.
  EXPECT_NEAR(d->transform().localScale().x, 0.5f, 0.02f);
  EXPECT_EQ(d->transform().localScale().z, 0);
  Run(1.6f);
  EXPECT_FALSE(ref);
}

TEST_F(LiquidTest, ARestingDropIsDrawnShrinkingWithoutWakingAndItsShapeCatchesUpWhenItMoves) {
  Box("Floor", {0, -0.4f}, {4, 0.4f});
  DynamicParticle* d = SmartDrop({0, 0.6f});
  d->particleLifeTime = 200;  // as level 4's steam drops
  auto* rb = d->GetComponent<Rigidbody2D>();
  Run(kDt);
  // Waits up to 600 frames, 10 s, for the body to fall asleep, and stops at once when it does, so
  // the scale read next is the one it went to rest with.
  for (int i = 0; i < 600 && rb->IsAwake(); ++i) Run(kDt);
  ASSERT_FALSE(rb->IsAwake());
  const float rested = d->transform().localScale().x;
  Run(20);  // 10 % of its life: its shape would have been rebuilt and woken
  EXPECT_FALSE(rb->IsAwake());
  EXPECT_EQ(d->transform().localScale().x, rested);
  // The scale the drop should appear to have at its age. At 22 s, for instance, it is 1 - 22 / 200
  // = 0.89.
  const float k = 1 - static_cast<float>(Time().time - d->startTime) / 200;
  GameObject* img = d->currentImage.get();
  ASSERT_NE(img, nullptr);
  // While the body sleeps, its own scale stays fixed and the image child carries the rest of the
  // shrinking, so the product of the two must equal k.
  EXPECT_NEAR(d->transform().localScale().x * img->transform().localScale().x, k, 1e-3);  // drawn as before
  EXPECT_NEAR(d->transform().localScale().y * img->transform().localScale().y, k, 1e-3);
  rb->SetVelocity({0, 2});
  Run(kDt);
  // Setting a velocity wakes the body, and within one frame its own scale takes over the full
  // value. k is one frame old by then, a difference of 1 / 12000, far inside the tolerance.
  EXPECT_NEAR(d->transform().localScale().x, k, 1e-3);
}

TEST_F(LiquidTest, CopyOfALiveDropDrivesItsOwnBody) {
  DynamicParticle* original = SmartDrop({0, 5});
  Run(kDt);  // the original has found its body
  GameObject* copy = engine().Instantiate(original->gameObject(), Vec3{2, 5, 0}, 0);
  auto* p = copy->GetComponent<DynamicParticle>();
  p->SetState(STATES::GAS);
  // Had the copy kept the original's remembered body, this change to gas would have switched off
  // the original's gravity instead of its own.
  EXPECT_EQ(copy->GetComponent<Rigidbody2D>()->gravityScale, 0);
  EXPECT_EQ(original->GetComponent<Rigidbody2D>()->gravityScale, 1);
}

TEST_F(LiquidTest, SettingNoneRemovesTheDrop) {
  DynamicParticle* d = SmartDrop({0, 5});
  // Held as a Ref because the object is expected to be gone after the next frame, when d may no
  // longer be used.
  Ref<GameObject> obj = d->gameObject();
  d->SetState(STATES::NONE);
  Run(kDt);
  EXPECT_FALSE(obj);
}

TEST_F(LiquidTest, ParticleGeneratorMakesLongLivedDropsInItsState) {
  GameObject* gen = engine().CreateObject("Gen");
  gen->transform().SetPosition({-1, 4});
  auto* pg = gen->AddComponent<ParticleGenerator>();
  pg->particlesState = STATES::GAS;
  pg->rows = 2;
  pg->columns = 3;
  Run(kDt);
  std::vector<GameObject*> drops = Children(gen);
  ASSERT_EQ(drops.size(), 6u);
  // Drop 5 is row 1, column 2, with drops 0.33 apart: x = 2 * 0.33, y = -0.33.
  EXPECT_NEAR(drops[5]->transform().localPosition().x, 0.66f, 1e-5);
  EXPECT_NEAR(drops[5]->transform().localPosition().y, -0.33f, 1e-5);
  for (GameObject* o : drops) {
    auto* p = o->GetComponent<DynamicParticle>();
    EXPECT_EQ(p->currentState, STATES::GAS);
    // A drop turned to gas by lava gets 1.5 s, so the generator's own lifetime has to win over the
    // one that comes with the state.
    EXPECT_EQ(p->particleLifeTime, 1000);  // not 1.5
    EXPECT_TRUE(o->CompareTag("DynamicParticle"));
  }
  // Longer than the lives of ordinary gas and water drops, 1.5 s and 3 s, so drops with those
  // lives would be missing from the count.
  Run(3.0f);
  EXPECT_EQ(Children(gen).size(), 6u);
}

TEST_F(LiquidTest, GasParticlesRemoveOnlyDropsThatCarryWaterCollision) {
  // The fixture installs physics only, so the one test that uses a ParticleSystem adds particles
  // itself.
  InstallParticles();
  GameObject* tpl = Template("LiquidPhysics/WaterDrop");
  GameObject* marked = engine().Instantiate(tpl, Vec3{-1, 0, 0}, 0);
  marked->AddComponent<WaterCollision>();
  GameObject* plain = engine().Instantiate(tpl, Vec3{1, 0, 0}, 0);
  // Kinematic bodies don't fall, so both drops stay in place under the gas.
  for (GameObject* d : {marked, plain}) d->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  Ref<GameObject> markedRef = marked, plainRef = plain;

  // A puff of gas straight down over both drops, colliding with the water layer.
  GameObject* gas = engine().CreateObject("Gas");
  gas->transform().SetPosition({0, 2});
  // Kept inactive until the settings are in place, so the system wakes with them.
  gas->SetActive(false);
  auto* ps = gas->AddComponent<ParticleSystem>();
  ps->loop = true;
  ps->rateOverTime = 200;
  ps->startSpeed = 6;
  ps->startLifetime = 2;
  ps->direction = {0, -1};
  // Each drop is 1 across and 2 down from the emitter, about 27 degrees off straight down, so a
  // narrow jet would pass between them. They mirror each other and are equally exposed.
  ps->spreadAngle = 45;
  ps->collisionEnabled = true;
  // A layer mask with the single bit for layer 9.
  ps->collidesWith = 1 << 9;
  gas->SetActive(true);
  ps->Play();
  // At 6 units per second a particle covers the 2.2 units to a drop in under 0.4 s.
  Run(1.0f);
  EXPECT_FALSE(markedRef);
  // Both drops come from one template, so the WaterCollision added to the other is what decides
  // which one is removed.
  EXPECT_TRUE(plainRef);
}

}  // namespace
