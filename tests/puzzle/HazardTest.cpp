// Lava, lava sinks, stones, glass, planks, bombs, buttons and the gas's hold on
// the fish, acting through real contacts in a built level.
#include "puzzle/Bomb.h"
#include "puzzle/GasPoison.h"
#include "puzzle/GoalHazardFixture.h"
#include "puzzle/LavaDestroyer.h"
#include "puzzle/LavaParticle.h"
#include "puzzle/Stone.h"
#include "puzzle/TriggerButton.h"
#include "puzzle/Wood.h"
#include "platform/audio/audio_device.h"

using namespace pf;

namespace {

// Shared ground for the hazard tests. Pieces go under the inactive layout, so they come to life
// together when StartLevel switches the controller on. Most tests work around x = 20, well away
// from the bowl, which spans x from -3 to 3.
class HazardTest : public GoalHazardFixture {
 protected:
  void SetUp() override {
    GoalHazardFixture::SetUp();
    // No parked drops: the water and lava in these tests are the ones each test makes. StartLevel
    // also asserts that play is active, so a goal with nothing to count must not end the level.
    BuildScene(0, 0);
  }
  // A stone with its own break effect, falling unless `gravity` is 0.
  GameObject* MakeStone(Vec2 pos, float gravity = 1, float rotation = 0) {
    GameObject* s = engine().CreateObject("Stone", layout);
    s->tag = "Stone";
    s->transform().SetPosition(pos);
    s->transform().SetRotation(rotation);
    Body(s, RigidbodyType2D::Dynamic, gravity);
    s->AddComponent<CircleCollider2D>()->radius = 0.3f;
    s->AddComponent<Stone>();
    // Made with selfRemoving off, so the effect does not remove itself when it finishes. When a
    // test sees it disappear, something else has removed it.
    Effect("StoneBreak", s, false);
    return s;
  }
  // Something that breaks: a sprite, a collider and its own break effect.
  GameObject* MakeBreakable(const std::string& name, const std::string& tag, Vec2 pos) {
    // The box is 0.3 high, so a stone of radius 0.3 dropped from above touches it when its centre
    // is 0.45 over the box's centre.
    GameObject* g = Box(name, layout, pos, {3, 0.3f});
    g->tag = tag;
    g->AddComponent<SpriteRenderer>();
    Effect("Shards", g, false);
    return g;
  }
};

TEST_F(HazardTest, WaterMeetingLavaPutsBothOutAfterASecondWithOneHiss) {
  // The top of the ledge lies at -0.3 + 0.18 = -0.12, so a drop of radius 0.12 rests on it with
  // its centre at 0, just where the lava is placed.
  Box("Ledge", layout, {20, -0.3f}, {4, 0.36f});
  GameObject* lava = Drop(layout, 11, {20, -0.0f}, 1);
  lava->AddComponent<LavaParticle>();
  Ref<GameObject> lavaRef = lava;
  // Both water drops float without gravity, away from the lava, until the test moves them. That
  // keeps the moment of each contact under its control.
  Ref<GameObject> w1 = Drop(layout, 9, {18, 3}, 0);
  Ref<GameObject> w2 = Drop(layout, 9, {18.5f, 3}, 0);
  StartLevel();
  // The centres are 0.3 apart and the drops touch at 0.24, so at speed 3 the contact comes after
  // about 0.02 seconds. The time returned by RunUntil is the base for the checks that follow.
  w1->transform().SetPosition({20, 0.3f});
  w1->GetComponent<Rigidbody2D>()->SetVelocity({0, -3});
  double first = RunUntil([] { return !Copies("LavaWaterFX").empty(); }, 1);
  ASSERT_EQ(Copies("LavaWaterFX").size(), 1u);
  EXPECT_NEAR(Copies("LavaWaterFX")[0]->transform().position().y, w1->transform().position().y, 0.1f);
  AudioSource* s2 = sound->SOURCE2.get();
  EXPECT_TRUE(s2->isPlaying());
  EXPECT_EQ(s2->clipName, "lava_water");

  // A second water drop runs into the same lava from the side: its own effect, no restart.
  RunUntil([&] { return Time().time >= first + 0.25; });
  // Placed 0.6 to the side, it has 0.36 to cover at speed 3, about 0.12 seconds. The second
  // contact therefore comes near first + 0.37, inside the limit of 0.6 checked below.
  w2->transform().SetPosition({lava->transform().position().x + 0.6f, lava->transform().position().y});
  w2->GetComponent<Rigidbody2D>()->SetVelocity({-3, 0});
  double second = RunUntil([] { return Copies("LavaWaterFX").size() >= 2; }, 1);
  ASSERT_EQ(Copies("LavaWaterFX").size(), 2u);
  EXPECT_LT(second, first + 0.6);

  // The lava and the first drop must still exist at 0.95 seconds and be gone at 1.05, which pins
  // their removal to one second after the first contact.
  RunUntil([&] { return Time().time >= first + 0.95; });
  EXPECT_TRUE(lavaRef);
  EXPECT_TRUE(w1);
  RunUntil([&] { return Time().time >= first + 1.05; });
  EXPECT_FALSE(lavaRef);
  EXPECT_FALSE(w1);
  EXPECT_TRUE(w2);  // gone a second after its own contact
  double clip = AudioDevice::Instance().ClipByName("lava_water")->Length();
  // Guards the silence check below. If the clip had already ended before the second contact, its
  // not being restarted would prove nothing.
  ASSERT_GT(clip, second - first + 0.2);  // the second contact came while it still played
  // A restart would keep the clip playing until second + clip. As the second contact came at least
  // 0.25 seconds after the first, the source would then still be playing at this moment.
  RunUntil([&] { return Time().time >= first + clip + 0.1; });
  EXPECT_FALSE(s2->isPlaying());  // it was not restarted by the second contact
  RunUntil([&] { return Time().time >= second + 1.05; });
  EXPECT_FALSE(w2);
}

TEST_F(HazardTest, LavaSinkSwallowsLavaAndLetsWaterThrough) {
  // The trigger region reaches from y = -0.5 to 0.5. Both drops start at y = 2 with gravity on, so
  // they fall into it while StartLevel runs, and water found below -0.5 has passed right through.
  Box("Sink", layout, {20, 0}, {3, 1}, true)->AddComponent<LavaDestroyer>();
  Ref<GameObject> lava = Drop(layout, 11, {19.5f, 2}, 1);
  Ref<GameObject> water = Drop(layout, 9, {20.5f, 2}, 1);
  StartLevel();  // both have fallen through the region by now
  EXPECT_FALSE(lava);
  EXPECT_TRUE(water);
  EXPECT_LT(water->transform().position().y, -0.5f);
}

TEST_F(HazardTest, LavaSinkMakesTheEffectWhereTheDropEntered) {
  Box("Sink", layout, {20, 0}, {3, 1}, true)->AddComponent<LavaDestroyer>();
  StartLevel();
  // Made after the start and without gravity: its lower edge is at 0.58, just above the region's
  // top at 0.5, so it waits there untouched until it is given a speed.
  Ref<GameObject> lava = Drop(layout, 11, {20, 0.7f}, 0);
  Run(0.05);
  lava->GetComponent<Rigidbody2D>()->SetVelocity({0, -2});
  RunUntil([&] { return !lava; }, 1);
  EXPECT_FALSE(lava);
  ASSERT_EQ(Copies("LavaWaterFX").size(), 1u);
  // The drop first touches the region with its centre at 0.62 and moves a little further before
  // the contact is handled. The accepted range is 0.45 to 0.65, which rules out an effect at the
  // sink's centre.
  EXPECT_NEAR(Copies("LavaWaterFX")[0]->transform().position().y, 0.55f, 0.1f);
}

TEST_F(HazardTest, StoneSmashesGlassThenBreaksItself) {
  Ref<GameObject> glass = MakeBreakable("Pane", "Glass", {20, 0});
  Ref<GameObject> stone = MakeStone({20, 1.2f}, 0);
  // Taken before the impact, because the effect leaves the stone when it breaks and could no
  // longer be found under it.
  Ref<GameObject> stoneFx = stone->transform().Find("StoneBreak");
  StartLevel();
  stone->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  // The glass is hidden on impact but destroyed only two seconds later, so its disabled renderer
  // marks the moment of the hit.
  double hit = RunUntil([&] { return !glass->GetComponent<SpriteRenderer>()->enabled(); }, 2);
  // The glass is out of view and out of physics at once, its shards flying.
  EXPECT_FALSE(glass->GetComponent<BoxCollider2D>()->enabled());
  EXPECT_TRUE(glass->transform().Find("Shards")->GetComponent<ParticleSystem>()->isPlaying());

  // The checks come in pairs around each expected moment after the hit: the stone's effect starts
  // between 0.7 and 0.8 seconds, the stone goes at 1, the glass at 2 and the effect at 2.5.
  RunUntil([&] { return Time().time >= hit + 0.7; });
  EXPECT_FALSE(stoneFx->GetComponent<ParticleSystem>()->isPlaying());
  RunUntil([&] { return Time().time >= hit + 0.8; });
  EXPECT_TRUE(stoneFx->GetComponent<ParticleSystem>()->isPlaying());
  EXPECT_EQ(stoneFx->transform().parent(), nullptr);  // left in the world where the stone broke
  RunUntil([&] { return Time().time >= hit + 0.95; });
  EXPECT_TRUE(stone);
  RunUntil([&] { return Time().time >= hit + 1.05; });
  EXPECT_FALSE(stone);
  EXPECT_TRUE(stoneFx);
  RunUntil([&] { return Time().time >= hit + 1.95; });
  EXPECT_TRUE(glass);
  RunUntil([&] { return Time().time >= hit + 2.05; });
  EXPECT_FALSE(glass);
  RunUntil([&] { return Time().time >= hit + 2.45; });
  EXPECT_TRUE(stoneFx);
  RunUntil([&] { return Time().time >= hit + 2.55; });
  EXPECT_FALSE(stoneFx);
}

TEST_F(HazardTest, StoneBreaksGlassWoodAndKeepsFalling) {
  // The tag is empty, so it is the name that sets this board apart from the pane of the test
  // before. Here the stone must break the board and stay whole.
  Ref<GameObject> board = MakeBreakable("Glass wood 2", "", {20, 0});
  Ref<GameObject> stone = MakeStone({20, 1.2f}, 0);
  StartLevel();
  stone->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  RunUntil([&] { return !board->GetComponent<SpriteRenderer>()->enabled(); }, 2);
  EXPECT_FALSE(board->GetComponent<BoxCollider2D>()->enabled());
  Run(1);
  ASSERT_TRUE(stone);
  EXPECT_FALSE(stone->GetComponent<Stone>()->IsBreaking());
  EXPECT_LT(stone->transform().position().y, -1.0f);  // fell on through
  // Now 2.5 seconds after the hit, past the time at which the board is removed and well past the
  // one second after which glass would have cost the stone its life.
  Run(1.5);
  EXPECT_FALSE(board);
  EXPECT_TRUE(stone);
}

TEST_F(HazardTest, PinTouchingAStonePushesItAlongItsOwnXAxis) {
  struct Case { float rotation; } cases[] = {{0}, {90}, {150}};
  std::vector<Ref<GameObject>> stones;
  for (size_t i = 0; i < 3; ++i) {
    // The pairs are stacked 4 apart and a pin is 2 high, so each stone can meet only its own pin.
    float y = 4.0f * static_cast<float>(i);
    GameObject* pin = Box("Pin" + std::to_string(i), layout, {18, y}, {0.3f, 2});
    pin->tag = "Pin";
    stones.push_back(MakeStone({20, y}, 0, cases[i].rotation));
  }
  StartLevel();
  for (auto& s : stones) s->GetComponent<Rigidbody2D>()->SetVelocity({-3, 0});
  std::vector<bool> seen(3, false);
  // Stepped frame by frame to catch the first change of velocity. A stone has 1.55 to travel at
  // speed 3, about half a second, so 120 frames are ample.
  for (int f = 0; f < 120; ++f) {
    engine().Frame(1.0f / 60);
    for (size_t i = 0; i < 3; ++i) {
      if (seen[i]) continue;
      Vec2 v = stones[i]->GetComponent<Rigidbody2D>()->velocity();
      if (std::abs(v.x + 3) < 1e-3f && std::abs(v.y) < 1e-3f) continue;  // not there yet
      // Only the first push is judged. At 150 degrees the stone is sent back towards the pin and
      // may touch it again.
      seen[i] = true;
      float r = cases[i].rotation * kDeg2Rad;
      // The push has speed 2 along the stone's own x axis: (2, 0) at 0 degrees, (0, 2) at 90 and
      // about (-1.73, 1) at 150.
      EXPECT_NEAR(v.x, 2 * std::cos(r), 1e-3f) << cases[i].rotation;
      EXPECT_NEAR(v.y, 2 * std::sin(r), 1e-3f) << cases[i].rotation;
    }
  }
  // Without this, a stone that never reached its pin would pass with no check made.
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(seen[i]) << cases[i].rotation;
}

TEST_F(HazardTest, StoneOnAPlankReleasesItAndBreaksTwoSecondsLater) {
  GameObject* plank = Box("Plank", layout, {20, 0}, {3, 0.3f});
  // A kinematic body ignores gravity, so the plank hangs in place through StartLevel. Its gravity
  // scale of 1 takes effect once the body turns dynamic.
  Body(plank, RigidbodyType2D::Kinematic, 1);
  plank->AddComponent<Wood>();
  Ref<GameObject> stone = MakeStone({20, 1.2f}, 0);
  Ref<GameObject> stoneFx = stone->transform().Find("StoneBreak");
  StartLevel();
  EXPECT_NEAR(plank->transform().position().y, 0, 1e-4f);  // held in place
  stone->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  auto* prb = plank->GetComponent<Rigidbody2D>();
  double hit = RunUntil([&] { return prb->bodyType == RigidbodyType2D::Dynamic; }, 2);
  ASSERT_EQ(prb->bodyType, RigidbodyType2D::Dynamic);
  Run(0.5);
  EXPECT_LT(plank->transform().position().y, -0.5f);  // falling
  // The same order as with glass, a second later: the effect starts about a quarter of a second
  // before the stone goes.
  RunUntil([&] { return Time().time >= hit + 1.7; });
  EXPECT_FALSE(stoneFx->GetComponent<ParticleSystem>()->isPlaying());
  RunUntil([&] { return Time().time >= hit + 1.8; });
  EXPECT_TRUE(stoneFx->GetComponent<ParticleSystem>()->isPlaying());
  RunUntil([&] { return Time().time >= hit + 1.95; });
  EXPECT_TRUE(stone);
  RunUntil([&] { return Time().time >= hit + 2.05; });
  EXPECT_FALSE(stone);
}

TEST_F(HazardTest, StoneOnAButtonShowsItPressedAndReleasesTheBody) {
  GameObject* button = Box("Button", layout, {20, 0}, {1.5f, 0.3f});
  auto* look = button->AddComponent<SpriteRenderer>();
  look->shape = ShapeKind::Rect;
  look->color = Color(0.5f, 0.5f, 0.5f, 1);
  GameObject* pressed = engine().CreateObject("Pressed", button);
  // Never shown itself: it only supplies the look. The button's own renderer is expected to take
  // over its shape and colour when pressed.
  pressed->SetActive(false);
  auto* pressedLook = pressed->AddComponent<SpriteRenderer>();
  pressedLook->shape = ShapeKind::RoundedRect;
  pressedLook->size = {1.5f, 0.15f};
  pressedLook->color = Color(0.2f, 0.8f, 0.3f, 1);
  auto* tb = button->AddComponent<TriggerButton>();
  GameObject* gate = Box("Gate", layout, {25, 3}, {0.3f, 2});
  Body(gate, RigidbodyType2D::Kinematic, 1);
  tb->buttonPressed = pressedLook;
  tb->bodyToActive = gate->GetComponent<Rigidbody2D>();
  // A water drop on the button does nothing.
  Drop(layout, 9, {20.5f, 0.5f}, 1);
  Ref<GameObject> stone = MakeStone({20, 3}, 0);
  StartLevel();
  EXPECT_EQ(look->color, Color(0.5f, 0.5f, 0.5f, 1));  // the drop resting on it did nothing
  EXPECT_EQ(gate->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Kinematic);
  // The stone waited at y = 3 while the water drop came to rest on the button, so any change from
  // here on is the stone's doing.
  stone->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  Run(1);
  EXPECT_EQ(look->shape, ShapeKind::RoundedRect);
  EXPECT_EQ(look->color, Color(0.2f, 0.8f, 0.3f, 1));
  EXPECT_EQ(gate->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Dynamic);
  Run(0.5);
  // The gate started at y = 3, so it has fallen more than one unit; turning dynamic is enough to
  // set it moving.
  EXPECT_LT(gate->transform().position().y, 2.0f);
}

// The two flags are given to the bombs as selfBlastEnable. With only one set there is a single
// blast, yet both bombs are destroyed.
struct BombCase {
  bool blastA, blastB;
  int blasts;  // blast effects made when they touch
};
class BombPairTest : public HazardTest, public ::testing::WithParamInterface<BombCase> {};

TEST_P(BombPairTest, TwoBombsTouchingGoOffTogetherOneSecondLater) {
  const BombCase c = GetParam();
  auto make = [&](const char* name, float x, bool blast) {
    GameObject* b = engine().CreateObject(name, layout);
    b->tag = "Bomb";
    b->transform().SetPosition({x, 0});
    Body(b, RigidbodyType2D::Dynamic, 0);
    b->AddComponent<CircleCollider2D>()->radius = 0.4f;
    b->AddComponent<Bomb>()->selfBlastEnable = blast;
    return Ref<GameObject>(b);
  };
  Ref<GameObject> a = make("BombA", 19, c.blastA);
  Ref<GameObject> b = make("BombB", 21, c.blastB);
  StartLevel();
  a->GetComponent<Rigidbody2D>()->SetVelocity({2, 0});
  b->GetComponent<Rigidbody2D>()->SetVelocity({-2, 0});
  // The bombs touch when their centres are 0.8 apart; 0.82 notes the time just before that. They
  // start 2 apart and close at 4 units per second, so this takes about 0.3 seconds.
  double touch = RunUntil([&] { return b->transform().position().x - a->transform().position().x < 0.82f; }, 2);
  // Gives the contact itself time to happen before the blasts are counted.
  Run(0.05);
  EXPECT_EQ(static_cast<int>(Copies("BlastFX").size()), c.blasts);
  bool explodes = c.blasts > 0;
  RunUntil([&] { return Time().time >= touch + 0.9; });
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  RunUntil([&] { return Time().time >= touch + 1.15; });
  // An empty Ref means the bomb is gone, so both must vanish if there was any blast and both must
  // stay if there was none.
  EXPECT_EQ(!a, explodes);
  EXPECT_EQ(!b, explodes);
}

INSTANTIATE_TEST_SUITE_P(Pairs, BombPairTest,
                         ::testing::Values(BombCase{true, true, 2}, BombCase{false, false, 0}, BombCase{true, false, 1}));

TEST_F(HazardTest, BombSwallowsLavaThatTouchesIt) {
  GameObject* bomb = engine().CreateObject("Bomb", layout);
  bomb->tag = "Bomb";
  bomb->transform().SetPosition({20, 0});
  Body(bomb, RigidbodyType2D::Kinematic, 0);
  bomb->AddComponent<CircleCollider2D>()->radius = 0.4f;
  bomb->AddComponent<Bomb>();
  // A control for the bomb: its top is at 0.4, level with the bomb's, and its drop falls from the
  // same height. Lava that survives here shows that landing alone does not remove it.
  Box("Ledge", layout, {24, 0}, {1, 0.8f});
  Ref<GameObject> onBomb = Drop(layout, 11, {20, 1}, 0);
  Ref<GameObject> onLedge = Drop(layout, 11, {24, 1}, 0);
  StartLevel();
  onBomb->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  onLedge->GetComponent<Rigidbody2D>()->SetGravityScale(1);
  Run(1);
  EXPECT_FALSE(onBomb);
  EXPECT_TRUE(onLedge);
  EXPECT_TRUE(Ref<GameObject>(bomb));
}

class GasHoldTest : public HazardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GasHoldTest, FreezingGasHoldsTheFishWhenTheWaterBelowDrains) {
  bool freeze = GetParam();
  auto* rb = fishObj->GetComponent<Rigidbody2D>();
  // The fixture makes the fish kinematic; it has to be dynamic here, or it would stay up with or
  // without the gas.
  rb->bodyType = RigidbodyType2D::Dynamic;
  rb->gravityScale = 1;
  // Plays the part of the water. Its top is at 2.4 and the fish's lower edge at 2.5, so the fish
  // has only 0.1 to settle before it is held up.
  Ref<GameObject> shelf = Box("Shelf", layout, {0, 2.2f}, {3, 0.4f});
  GameObject* gas = engine().CreateObject("Gas", layout);
  gas->AddComponent<GasPoison>()->freezeFish = freeze;
  StartLevel();
  // Measured after the start, so any settling onto the shelf is not mistaken for a fall once the
  // shelf is gone.
  float y0 = fishObj->transform().position().y;
  pf::Destroy(shelf.get());
  Run(1);
  if (freeze) EXPECT_NEAR(fishObj->transform().position().y, y0, 1e-3f);
  else EXPECT_LT(fishObj->transform().position().y, y0 - 1.0f);
}

// Runs the test with false and true. The false case shows that the fish does fall when the support
// goes, so the true case proves the hold.
INSTANTIATE_TEST_SUITE_P(Freeze, GasHoldTest, ::testing::Bool());

}  // namespace
