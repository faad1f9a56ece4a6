// The pipe levels on the real level scene: the curve's points, the finger band, "IgnorePipe",
// the seal placed once, the stars and the level-complete timing; and determinism headless.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/ui_input.h"
#include "puzzle/PipeConnector.h"
#include "puzzle/WaterCreator.h"
#include "support/TestSupport.h"
#include "ui/UIHandlerBase.h"

using namespace pf;

namespace {

// Plays the pipe levels through pointer events given in world positions, then reads back the
// line's points, the water stream's enabled flag and the connected flag. Load has to come first,
// because it installs the services, the input hook and the level whose camera turns world points
// into pixels. Press, Move and Release each push one event and run one frame, so a test can check
// the effect as soon as the call returns. The last case leaves the scene alone and compares the
// physics hashes of separate headless runs.
class PipeConnectorTest : public test::SceneTest {
 protected:
  PipeConnector* Load(int level) {
    InstallGameServices(true);
    engine().SetInputHook([] {
      Input().BeginFrame();
      RouteUiPointer();
    });
    // The level number must be stored before the scene loads, since the layout is fetched from the
    // loaded scene afterwards.
    Settings().SetInt(GameEnums::levelsCompleted, level);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is
    // recorded here and callers check the returned pointer.
    EXPECT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    Run(1.2);  // play has started
    GameObject* layout = GameManager::Instance->CurrentLayout();
    return layout ? layout->GetComponentInChildren<PipeConnector>() : nullptr;
  }
  // A world point as the pointer reports it (pixels, origin bottom-left).
  static Vec2 Pixel(Vec2 world) { return Camera::main()->WorldToScreenPoint({world.x, world.y, 0}); }
  static void Press(Vec2 world) {
    Input().Push({InputEvent::Type::PointerDown, Pixel(world)});
    engine().Frame(1.0f / 60);
  }
  static void Move(Vec2 world) {
    Input().Push({InputEvent::Type::PointerMove, Pixel(world)});
    engine().Frame(1.0f / 60);
  }
  static void Release() {
    // Lifts at the pointer's last position, so the release itself adds no movement.
    Input().Push({InputEvent::Type::PointerUp, Input().mousePosition()});
    engine().Frame(1.0f / 60);
  }
  static Vec2 At(PipeConnector*, const Ref<GameObject>& o) { return o->transform().position().xy(); }
  static bool StreamOn(PipeConnector* p) { return p->waterGenerator->GetComponent<WaterCreator>()->enabled(); }
  // Counts the active siblings of the target point whose names begin with "Seal". rfind with
  // position 0 is a prefix test, so a name with a suffix such as "Seal(Clone)" counts too.
  static int Seals(PipeConnector* p) {
    int n = 0;
    for (GameObject* c : p->pointToConnect->transform().parent()->transform().children())
      if (c->name.rfind("Seal", 0) == 0 && c->activeSelf()) ++n;
    return n;
  }
};

TEST_F(PipeConnectorTest, TheHangingPipeIsTheOriginThenTheCurveFromTwoTenthsToItsEnd) {
  PipeConnector* p = Load(13);
  ASSERT_NE(p, nullptr);
  const auto& pts = p->_line->positions;
  ASSERT_EQ(pts.size(), 10u);
  Vec3 o = p->originPoint->transform().position(), e = p->defaultEndPoint->transform().position();
  Vec3 c = (o + e) * 0.5f;
  // The control point lies halfway between the ends, shifted 4 units vertically. With the origin
  // at y 6 and the end at y 2, the middle is 4 and the control point 8.
  c.y += e.y > o.y ? -4.0f : 4.0f;  // the end hangs lower: the pipe bows upward
  EXPECT_FLOAT_EQ(pts[0].x, o.x);
  EXPECT_FLOAT_EQ(pts[0].y, o.y);
  // Index k holds the curve at (k + 1) / 10, so points 1 to 9 cover 0.2 to 1.0. The value 0.1 is
  // skipped, which makes ten points with the origin.
  for (int k = 1; k < 10; ++k) {
    Vec3 want = PipeConnector::CalculateQuardraticBezierPoint((k + 1) / 10.0f, o, c, e);
    EXPECT_NEAR(pts[static_cast<size_t>(k)].x, want.x, 1e-4) << k;
    EXPECT_NEAR(pts[static_cast<size_t>(k)].y, want.y, 1e-4) << k;
  }
  // At 1.0 only the end point has any weight in the curve, so the last point must meet the hose's
  // end, and the water source sits at the same x.
  EXPECT_NEAR(pts[9].x, e.x, 1e-4);
  EXPECT_NEAR(p->waterGenerator->transform().position().x, e.x, 1e-4);
}

TEST_F(PipeConnectorTest, AFingerOnlyBendsThePipeBetweenTwentyAndEightyPercentOfTheScreen) {
  PipeConnector* p = Load(13);
  ASSERT_NE(p, nullptr);
  const Vec3 before = p->_line->positions.back();
  float ppu = Camera::main()->PixelsPerUnit();
  float h = static_cast<float>(Screen().height);
  // 0.19 and 0.81 lie just outside the band: on a screen 1000 pixels high they are rows 190 and
  // 810, against limits of 200 and 800.
  for (float frac : {0.1f, 0.19f, 0.81f, 0.95f}) {
    Vec3 w = Camera::main()->ScreenToWorldPoint({360, frac * h});
    Press(w.xy());
    // Dividing by pixels per unit makes this a drag of 8 pixels at any zoom; at 100 pixels per
    // unit it is 0.08 world units.
    Move({w.x + 8 / ppu, w.y});
    Release();
    EXPECT_FLOAT_EQ(p->_line->positions.back().x, before.x) << frac;
    EXPECT_FLOAT_EQ(p->_line->positions.back().y, before.y) << frac;
  }
  // In the band, straight below the hose's end: the way there crosses none of the level's rocks.
  Vec3 w = Camera::main()->ScreenToWorldPoint({168, 0.5f * h});
  // No Move follows: the press alone must bring the hose's end to the finger.
  Press(w.xy());
  Release();
  EXPECT_NEAR(p->_line->positions.back().x, w.x, 1e-4);
  EXPECT_NEAR(p->_line->positions.back().y, w.y, 1e-4);
  EXPECT_FALSE(p->connected);
}

TEST_F(PipeConnectorTest, OverARockThatIgnoresThePipeTheWaterStopsAndOffItFlowsAgain) {
  PipeConnector* p = Load(14);
  ASSERT_NE(p, nullptr);
  GameObject* rock = nullptr;
  // Both the name and the tag must match, as the tag is what this test is about. If several
  // children match, the last one is used.
  for (GameObject* c : GameManager::Instance->CurrentLayout()->transform().children())
    if (c->name == "Boulder" && c->CompareTag("IgnorePipe")) rock = c;
  ASSERT_NE(rock, nullptr);
  Vec2 r = rock->transform().position().xy();
  Press({r.x - 2.5f, r.y + 1.5f});
  EXPECT_TRUE(StreamOn(p));
  // Taken while the finger is still off the rock, to compare with the line once the finger is on
  // it.
  const Vec3 drawn = p->_line->positions.back();
  Move(r);
  EXPECT_FALSE(StreamOn(p));
  EXPECT_FLOAT_EQ(p->_line->positions.back().x, drawn.x);  // the pipe waits off the rock
  // The finger has stayed down since the press, so the water must come back from movement alone.
  Move({r.x - 2.0f, r.y});
  EXPECT_TRUE(StreamOn(p));
  EXPECT_NEAR(p->_line->positions.back().x, r.x - 2.0f, 1e-4);
  Release();
  EXPECT_FALSE(p->connected);
}

TEST_F(PipeConnectorTest, TheHoseIsShutUntilTouchedThenPoursLetGoOrNot) {
  PipeConnector* p = Load(13);
  ASSERT_NE(p, nullptr);
  WaterCreator* stream = p->waterGenerator->GetComponent<WaterCreator>();
  GameObject* drops = stream->waterContainer.get();
  ASSERT_NE(drops, nullptr);
  Run(6.0);
  EXPECT_FALSE(StreamOn(p));
  EXPECT_EQ(drops->transform().children().size(), 0u);  // nothing spilled with no input
  Vec2 end = p->_line->positions.back().xy();
  // Pressing exactly on the hose's end isolates the touch: the water has to start without the end
  // being dragged anywhere.
  Press({end.x, end.y});
  EXPECT_TRUE(StreamOn(p));
  Release();
  Run(20.0);
  EXPECT_TRUE(StreamOn(p));
  EXPECT_GT(drops->transform().children().size(), 0u);
}

TEST_F(PipeConnectorTest, AFingerDraggedAcrossTheRockLeavesTheHoseOnItsNearSide) {
  PipeConnector* p = Load(14);
  ASSERT_NE(p, nullptr);
  GameObject* rock = nullptr;
  for (GameObject* c : GameManager::Instance->CurrentLayout()->transform().children())
    if (c->name == "Boulder" && c->CompareTag("IgnorePipe")) rock = c;
  ASSERT_NE(rock, nullptr);
  Vec2 r = rock->transform().position().xy();
  Vec2 target = At(p, p->pointToConnect);
  Press({r.x, r.y + 2.5f});
  const Vec3 above = p->_line->positions.back();
  EXPECT_NEAR(above.y, r.y + 2.5f, 1e-4);
  // Straight down through the rock onto the funnel under it, in small steps and in one jump.
  for (float y = r.y + 2.5f; y > target.y; y -= 0.2f) Move({r.x, y});
  Move(target);
  Release();
  EXPECT_FALSE(p->connected);
  EXPECT_GT(p->_line->positions.back().y, r.y);  // still above the rock
  Press(target);
  EXPECT_FALSE(p->connected);  // a press beyond the rock does not pull the hose through it
  Release();
}

TEST_F(PipeConnectorTest, TheSealIsPlacedOnceAndThreeStarsComeFiveSixSevenSecondsLaterThenTheLevelEnds) {
  PipeConnector* p = Load(13);
  ASSERT_NE(p, nullptr);
  Vec2 target = At(p, p->pointToConnect);
  // This start is about 1.8 units from the target (1.5 across, 1.0 up), well outside the locking
  // distance, so the press alone must not connect.
  Press({target.x - 1.5f, target.y + 1.0f});
  // The offset of 0.3 and 0.1 is about 0.32 units from the target.
  Move({target.x + 0.3f, target.y + 0.1f});  // within 0.5: locks here
  // Read straight after the connecting frame; the star and verdict times below are measured from
  // here.
  const double connectedAt = Time().time;
  ASSERT_TRUE(p->connected);
  EXPECT_NEAR(p->_line->positions.back().x, target.x + 0.3f, 1e-4);  // the drawn end is at the finger
  // The offsets cycle through 0, 0.1 and 0.2, all within locking distance, so a seal placed on
  // every near frame would show up in the count.
  for (int i = 0; i < 10; ++i) Move({target.x + 0.1f * (i % 3), target.y});
  Move({target.x + 3, target.y + 2});  // connected: nothing follows the finger any more
  Release();
  EXPECT_EQ(Seals(p), 1);
  // The water source moves to the level's own end point, although the drawn line stops at the
  // finger.
  EXPECT_NEAR(p->waterGenerator->transform().position().x, p->waterEndPoint->transform().position().x, 1e-4);
  UIHandlerBase* ui = UIHandlerBase::Instance;
  auto starOn = [&](int i) { return ui->stars[static_cast<size_t>(i)]->activeSelf(); };
  double t0 = RunUntil([&] { return starOn(0); }) - connectedAt;
  EXPECT_NEAR(t0, 5.0, 0.05);
  double t1 = RunUntil([&] { return starOn(1); }) - connectedAt;
  EXPECT_NEAR(t1, 6.0, 0.05);
  double t2 = RunUntil([&] { return starOn(2); }) - connectedAt;
  EXPECT_NEAR(t2, 7.0, 0.05);
  RunUntil([] { return GameManager::verdict != GameManager::Verdict::None; });
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  // One second after the third star. The tolerance of 0.05 is three frames of 1/60 second.
  EXPECT_NEAR(GameManager::verdictTime - connectedAt, 8.0, 0.05);
  EXPECT_EQ(UIHandlerBase::starsCollected, 3);
}

TEST(PipeLevels, PlayedTwiceHeadlessEndWithTheSameBodies) {
  for (int level : {13, 14}) {
    std::string hashes[2];
    // Each run gets its own data directory, so nothing saved by the first can influence the
    // second.
    for (auto& h : hashes) {
      test::TempDir d;
      char sol[64];
      // The number is padded to three digits: level 13 reads level_013.solution.
      std::snprintf(sol, sizeof sol, "/assets/levels/level_%03d.solution", level);
      test::RunResult r = test::RunPinfish("--headless --level " + std::to_string(level) + " --script " +
                                           std::string(PINFISH_SOURCE_DIR) + sol + " --seconds 4 --data-dir " + d.str() +
                                           " --dump-state " + d.str() + "/s.json");
      ASSERT_EQ(r.code, 0) << r.out;
      std::ifstream f(d.str() + "/s.json");
      // With exceptions off, broken JSON gives a discarded value that contains no keys, so the
      // next check fails instead of the parse throwing.
      nlohmann::json s = nlohmann::json::parse(f, nullptr, false);
      ASSERT_TRUE(s.contains("physicsHash"));
      h = s["physicsHash"].get<std::string>();
    }
    EXPECT_EQ(hashes[0], hashes[1]) << "level " << level;
  }
}

}  // namespace
