// Pins in small scenes built in code: real colliders, the physics point query,
// the main camera and scripted pointer input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/GameManager.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "puzzle/PinPathMover.h"
#include "puzzle/PinPuller.h"
#include "puzzle/PinPullerBase.h"
#include "puzzle/PinPullerType2.h"
#include "services/SoundManager.h"
#include "ui/HelpHandler.h"

using namespace pf;

namespace {

// Builds tiny scenes in code and plays them frame by frame, pushing pointer and key events and
// then reading back where the pins ended up. The fixture sets up physics, audio, a camera and a
// sound manager; its helpers create pins and convert world points to the pixels that input uses.
// Expected positions are counted in whole frames of this fixed step, so a helper that runs frames,
// such as a tap, adds to the distance a test expects. Sounds are counted through the audio
// device's voice ids. The later fixture reuses the setup for an object that walks along a list of
// points.
constexpr float kDt = 1.0f / 60;

class PinTest : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again by hand to get a fresh scene per case, so it has to
  // work on top of an earlier run without a TearDown in between.
  void SetUp() override {
    engine().StartRun();
    SettingsStore::Close();
    InstallPhysics();
    InstallAudio(true);
    // Input moves on once per engine frame through this hook. The tests depend on that order: push
    // an event first, then run the frame that should see it.
    engine().SetInputHook([] { Input().BeginFrame(); });
    Screen() = {720, 1280};
    // The flag is static and outlives the scene. Tests that stop play leave it false, so it is set
    // again here for the next one.
    GameManager::gameActive = true;
    // 720 x 1280 pixels over 20 world units: 64 pixels per unit, origin in the middle.
    GameObject* cam = engine().CreateObject("Main Camera");
    cam->AddComponent<Camera>()->orthographicSize = 10;
    MakeSoundManager();
  }
  void TearDown() override { engine().Reset(); }

  void MakeSoundManager() {
    GameObject* sm = engine().CreateObject("SoundManager");
    // The manager stays inactive while its source and clips are wired up, so its components wake
    // with their fields already filled in.
    sm->SetActive(false);
    GameObject* src = engine().CreateObject("Source3", sm);
    auto* s = src->AddComponent<AudioSource>();
    auto* m = sm->AddComponent<SoundManager>();
    m->PlayMusicDefault = false;
    m->SOURCE3 = s;
    m->source3clips = {"click", "pin_pull"};
    sm->SetActive(true);
  }

  // Voice ids grow by one per play, so the plays between two probes are their gap minus one.
  static int Probe() { return AudioDevice::Instance().Play(nullptr, false, 0); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine().Frame(kDt);
  }

  Vec2 ScreenOf(Vec3 world) { return Camera::main()->WorldToScreenPoint(world); }

  // Takes two frames, one for the press and one for the release. A pull acts on the press, so a
  // pin has already moved for two frames when this returns, and callers add those two to their
  // counts.
  void Tap(Vec3 world) {
    Vec2 p = ScreenOf(world);
    Input().Push({InputEvent::Type::PointerDown, p});
    engine().Frame(kDt);
    Input().Push({InputEvent::Type::PointerUp, p});
    engine().Frame(kDt);
  }

  // Creates an object with only a position and a rotation. Targets, track ends and path points
  // need no more than that.
  GameObject* Point(const std::string& name, Vec3 at, float rotation = 0) {
    GameObject* o = engine().CreateObject(name);
    o->transform().SetPosition(at);
    o->transform().SetRotation(rotation);
    return o;
  }

  // A horizontal bar tagged "Pin" with a box collider.
  template <class P>
  P* MakePin(const std::string& name, Vec3 at, Vec3 target, Vec2 size = {3, 0.4f}) {
    GameObject* o = Point(name, at);
    o->tag = "Pin";
    o->SetActive(false);  // colliders take their size when they wake
    o->AddComponent<BoxCollider2D>()->size = size;
    P* p = o->AddComponent<P>();
    // The target is set before the object is activated, so the pin has it by the time it wakes.
    p->targetPoint = Point(name + "Target", target);
    o->SetActive(true);
    return p;
  }
};

// At 25 units per second a frame covers 25/60, about 0.417 units, so the 10 unit slide takes 24
// frames. A tap flips _switch, which selects the end the pin heads for: the target when true, the
// start when false.
TEST_F(PinTest, TappedPinSlidesAt25UnitsPerSecondAndReversesOnEachTap) {
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {10, 0});
  Frames(2);
  Tap({0, 0});  // two frames: the pin moves in both
  EXPECT_TRUE(pin->pinTriggered);
  EXPECT_TRUE(pin->_switch);
  EXPECT_NEAR(pin->transform().position().x, 2 * 25 * kDt, 1e-4);
  Frames(10);
  // Twelve frames, the tap's two plus ten, make exactly 5 units, half of the way.
  EXPECT_NEAR(pin->transform().position().x, 12 * 25 * kDt, 1e-3);
  // Twelve more frames would be enough; the surplus gives an overshoot the chance to show.
  Frames(30);
  EXPECT_EQ(pin->transform().position(), Vec3(10, 0, 0));  // arrives without overshooting

  Tap({10, 0});  // the collider went with the pin
  EXPECT_FALSE(pin->_switch);
  // Two frames of the way home: 10 - 0.833 = 9.167.
  EXPECT_NEAR(pin->transform().position().x, 10 - 2 * 25 * kDt, 1e-3);
  Frames(6);  // mid-slide, a third tap sends it out again
  float mid = pin->transform().position().x;
  Tap({mid, 0});
  EXPECT_TRUE(pin->_switch);
  // The bound is loose on purpose: it allows one more step of about 0.417 towards home before the
  // reversal shows, but not two.
  EXPECT_GT(pin->transform().position().x, mid - 25 * kDt);
  Frames(60);
  EXPECT_EQ(pin->transform().position(), Vec3(10, 0, 0));
}

// A tap has to hit an object that is tagged "Pin" and is also the pin's own. The plank has the tag
// but is a different object, the untagged one has the puller but not the tag, and the tap between
// them hits empty space.
TEST_F(PinTest, TapBesideThePinOrOnAnotherObjectDoesNothing) {
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {10, 0});
  GameObject* plank = Point("Plank", {0, 3});
  plank->tag = "Pin";  // tagged, but not this pin's object
  plank->AddComponent<BoxCollider2D>();
  GameObject* untagged = Point("Untagged", {0, -3});
  auto* u = untagged->AddComponent<PinPuller>();
  untagged->AddComponent<BoxCollider2D>();
  u->targetPoint = Point("UT", {5, -3});
  Frames(2);
  Tap({0, 3});
  // The bar is 0.4 high, so it reaches only to y = 0.2 and a tap at y = 1 misses it.
  Tap({0, 1});
  Tap({0, -3});
  EXPECT_FALSE(pin->pinTriggered);
  EXPECT_FALSE(u->pinTriggered);
  EXPECT_EQ(pin->transform().position(), Vec3(0, 0, 0));
}

// The chain is A to B to C. Pulling A takes B along but stops there, so a pull goes one link deep,
// and a pair linked to each other would not pull back and forth without end.
TEST_F(PinTest, LinkedPinMovesTooAndItsOwnLinkIsNotFollowed) {
  auto* a = MakePin<PinPuller>("A", {0, 0}, {5, 0});
  auto* b = MakePin<PinPuller>("B", {0, 3}, {5, 3});
  auto* c = MakePin<PinPuller>("C", {0, 6}, {5, 6});
  a->linkPin = b;
  b->linkPin = c;
  Frames(2);
  int before = Probe();
  Vec2 p = ScreenOf({0, 0});
  Input().Push({InputEvent::Type::PointerDown, p});
  engine().Frame(kDt);
  // If the first probe got id 7, the two pulls take 8 and 9 and this probe gets 10: 10 - 7 - 1 =
  // 2. The count is taken after the press frame alone, before the slide is played out.
  int plays = Probe() - before - 1;
  EXPECT_EQ(plays, 2);  // the pin sound for each pulled pin
  Input().Push({InputEvent::Type::PointerUp, p});
  Frames(30);
  EXPECT_EQ(a->transform().position(), Vec3(5, 0, 0));
  EXPECT_EQ(b->transform().position(), Vec3(5, 3, 0));
  EXPECT_FALSE(c->pinTriggered);
  EXPECT_EQ(c->transform().position(), Vec3(0, 6, 0));
}

TEST_F(PinTest, PullingClosesTheTutorialHint) {
  GameObject* hh = engine().CreateObject("HelpHandler");
  GameObject* hint = engine().CreateObject("Hint", hh);
  auto* handler = hh->AddComponent<HelpHandler>();
  handler->helps.push_back(hint);
  // Fills the list up to six entries. Only the first hint is active, so it is the one the pull has
  // to close.
  for (int i = 1; i < 6; ++i) {
    GameObject* off = engine().CreateObject("Hint" + std::to_string(i), hh);
    off->SetActive(false);
    handler->helps.push_back(off);
  }
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {5, 0});
  Frames(2);
  // Checked before the tap, so that the inactive state afterwards can only come from the pull.
  ASSERT_TRUE(hint->activeSelf());
  Tap({0, 0});
  EXPECT_TRUE(pin->pinTriggered);
  EXPECT_FALSE(hint->activeSelf());
  // The closed hint is also recorded in the settings. The default of 0 makes a missing write fail
  // here.
  EXPECT_EQ(Settings().GetInt("help1", 0), 1);
}

// Pulling A sends B to one end of its slide and locks it there. freezPinToOrigin picks the end:
// B's target when false, B's start when true. The lock blocks further taps but not the move in
// progress.
TEST_F(PinTest, FreezingLocksTheOtherPinWhichStillCompletesItsMove) {
  struct Case { bool toOrigin; Vec3 expectEnd; };
  for (Case k : {Case{false, {5, 3, 0}}, Case{true, {0, 3, 0}}}) {
    SCOPED_TRACE(k.toOrigin);
    // The framework has already run this once; running it again gives the second case a scene
    // without the first one's pins.
    SetUp();
    auto* a = MakePin<PinPuller>("A", {0, 0}, {5, 0});
    auto* b = MakePin<PinPuller>("B", {0, 3}, {5, 3});
    a->pinToFreez = b;
    a->freezPinToOrigin = k.toOrigin;
    Frames(2);
    if (k.toOrigin) {  // send B out first, so going back to its start is a move
      Tap({0, 3});
      // With the tap's two frames B has slid for five, about 2.08 of its 5 units, so it is caught
      // in the middle of its way.
      Frames(3);
    }
    int before = Probe();
    Tap({0, 0});
    EXPECT_EQ(Probe() - before - 1, 1);  // only A sounds: freezing is silent
    EXPECT_TRUE(b->isPinFreezed);
    EXPECT_EQ(b->_switch, !k.toOrigin);
    // B is moving, so the tap is aimed at where it is now. Aimed at its start it could miss, and
    // the check would pass for the wrong reason.
    Vec3 bNow = b->transform().position();
    Tap(bNow);  // ignored
    EXPECT_EQ(b->_switch, !k.toOrigin);
    Frames(40);
    EXPECT_EQ(b->transform().position(), k.expectEnd);
  }
}

// The flag alone blocks the pull, with no other pin involved. Ten frames would show about 4 units
// of travel if the tap had got through.
TEST_F(PinTest, PresetFrozenPinNeverResponds) {
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {5, 0});
  pin->isPinFreezed = true;
  Frames(2);
  Tap({0, 0});
  Frames(10);
  EXPECT_FALSE(pin->pinTriggered);
  EXPECT_EQ(pin->transform().position(), Vec3(0, 0, 0));
}

// PinPuller checks gameActive before it moves or takes taps, while PinPullerBase keeps sliding.
// Changing one class to match the other breaks this test.
TEST_F(PinTest, StoppedPlayHaltsPinPullerButNotItsBaseTwin) {
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {10, 0});
  auto* twin = MakePin<PinPullerBase>("Twin", {0, 3}, {10, 3});
  Frames(2);
  Tap({0, 0});
  Tap({0, 3});
  GameManager::gameActive = false;
  float x = pin->transform().position().x;
  float tx = twin->transform().position().x;
  Frames(5);
  EXPECT_EQ(pin->transform().position().x, x);
  EXPECT_NEAR(twin->transform().position().x, tx + 5 * 25 * kDt, 1e-3);
  // The tap lands on the halted pin itself. Had it counted, _switch would have turned false.
  Tap({x, 0});  // no taps either while stopped
  EXPECT_TRUE(pin->_switch);
  GameManager::gameActive = true;  // and it resumes where it stood
  Frames(1);
  EXPECT_NEAR(pin->transform().position().x, x + 25 * kDt, 1e-3);
}

// The base class makes the same move without a sound: two probes in a row with no play between
// them differ by 1, which gives 0.
TEST_F(PinTest, BaseTwinIsSilent) {
  auto* twin = MakePin<PinPullerBase>("Twin", {0, 0}, {10, 0});
  Frames(2);
  int before = Probe();
  Tap({0, 0});
  EXPECT_TRUE(twin->_switch);
  EXPECT_EQ(Probe() - before - 1, 0);
}

TEST_F(PinTest, OneTapPullsOnceEvenOverTwoOwnColliders) {
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {10, 0});
  pin->gameObject()->AddComponent<CircleCollider2D>();  // overlaps the box at the centre
  Frames(2);
  int before = Probe();
  Tap({0, 0});
  EXPECT_EQ(Probe() - before - 1, 1);
  EXPECT_TRUE(pin->_switch);
}

// A finger lands beside what it aims at: a pin takes taps within its reach of the bar, and of
// two pins in reach the nearer one is pulled, never both.
TEST_F(PinTest, TapWithinReachPullsTheNearerPin) {
  struct Case {
    const char* name;
    Vec3 tap;
    bool upper, lower;
  };
  // Bars 0.4 high at y = 0 and y = 1.2: 0.8 of gap, each reaching 0.4 into it.
  const Case cases[] = {
      {"on the upper bar", {0, 1.2f}, true, false},
      {"0.35 above the upper bar", {0, 1.4f + 0.35f}, true, false},
      {"0.5 above the upper bar: out of reach", {0, 1.4f + 0.5f}, false, false},
      {"0.35 beyond the bar's end", {1.5f + 0.35f, 1.2f}, true, false},
      {"in the gap, nearer the lower", {0, 0.55f}, false, true},
      {"in the gap, nearer the upper", {0, 0.65f}, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* lower = MakePin<PinPuller>("Lower", {0, 0}, {0, -10});
    auto* upper = MakePin<PinPuller>("Upper", {0, 1.2f}, {0, 10});
    Frames(2);
    Tap(k.tap);
    EXPECT_EQ(upper->pinTriggered, k.upper);
    EXPECT_EQ(lower->pinTriggered, k.lower);
    Destroy(lower->gameObject());
    Destroy(upper->gameObject());
    Frames(1);
  }
}

TEST_F(PinTest, TapBeforePlayIsKeptForTheFirstFrameOfPlay) {
  GameManager::gameActive = false;  // the level is still being shown
  auto* pin = MakePin<PinPuller>("Pin", {0, 0}, {10, 0});
  auto* other = MakePin<PinPuller>("Other", {0, 3}, {10, 3});
  Frames(2);
  Tap({0, 3});
  Tap({0, 0});  // the latest press is the one kept
  Frames(5);
  EXPECT_FALSE(pin->pinTriggered);
  GameManager::gameActive = true;
  Frames(1);
  EXPECT_TRUE(pin->pinTriggered);
  EXPECT_FALSE(other->pinTriggered);
  Frames(1);  // handed out once
  EXPECT_TRUE(pin->_switch);
}

// A dragger sits in a track from (0, 0) down to (0, -4) (vertical) or across to (4, 0).
struct DragCase {
  const char* name;
  Vec3 dragEnd;
  Vec3 target;    // only selects the axis
  Vec2 fingerBy;  // pixels
  // Where the pin should be after the last move and still be after the release; x and y are
  // checked.
  Vec3 expect;
};

TEST_F(PinTest, DraggerMoves3UnitsPer100PixelsAndClampsToItsBox) {
  const DragCase cases[] = {
      {"down 100 px", {0, -4}, {0, -4}, {0, -100}, {0, -3}},
      {"down 400 px clamps", {0, -4}, {0, -4}, {0, -400}, {0, -4}},
      {"up past the start clamps", {0, -4}, {0, -4}, {0, 200}, {0, 0}},
      {"right 100 px", {4, 0}, {4, 0}, {100, 0}, {3, 0}},
      {"right 300 px clamps", {4, 0}, {4, 0}, {300, 0}, {4, 0}},
      {"left past the start clamps", {4, 0}, {4, 0}, {-50, 0}, {0, 0}},
  };
  for (const DragCase& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    auto* pin = MakePin<PinPuller>("Drag", {0, 0}, k.target, {0.6f, 0.6f});
    pin->_pinType = pinType::dragger;
    pin->dragOrig = Point("Orig", {0, 0});
    pin->dragEnd = Point("End", k.dragEnd);
    pin->isCrossMove = false;
    Frames(2);
    Vec2 p = ScreenOf({0, 0});
    Input().Push({InputEvent::Type::PointerDown, p});
    engine().Frame(kDt);
    // The press alone starts the drag, before the finger has moved.
    ASSERT_TRUE(pin->dragStarted);
    // The finger travels in two halves, so the result has to follow the total travel over several
    // frames and not one single jump.
    Input().Push({InputEvent::Type::PointerMove, p + k.fingerBy * 0.5f});
    engine().Frame(kDt);
    Input().Push({InputEvent::Type::PointerMove, p + k.fingerBy});
    engine().Frame(kDt);
    Vec3 at = pin->transform().position();
    EXPECT_NEAR(at.x, k.expect.x, 1e-3);
    EXPECT_NEAR(at.y, k.expect.y, 1e-3);
    Input().Push({InputEvent::Type::PointerUp, p + k.fingerBy});
    // Five frames would carry a sliding pin about 2 units, so a dragger that went on to its target
    // after the release would be caught.
    Frames(5);
    EXPECT_FALSE(pin->dragStarted);
    EXPECT_EQ(pin->transform().position(), at);  // stays where it was let go
  }
}

// The press is 2 units to the side of a box that reaches 0.3. The later 100 pixel move would take
// the pin to y = -3 if the drag had begun.
TEST_F(PinTest, DragStartingOffThePinDoesNotMoveIt) {
  auto* pin = MakePin<PinPuller>("Drag", {0, 0}, {0, -4}, {0.6f, 0.6f});
  pin->_pinType = pinType::dragger;
  pin->dragOrig = Point("Orig", {0, 0});
  pin->dragEnd = Point("End", {0, -4});
  Frames(2);
  Vec2 p = ScreenOf({2, 0});
  Input().Push({InputEvent::Type::PointerDown, p});
  engine().Frame(kDt);
  Input().Push({InputEvent::Type::PointerMove, p + Vec2{0, -100}});
  Frames(2);
  EXPECT_FALSE(pin->dragStarted);
  EXPECT_EQ(pin->transform().position(), Vec3(0, 0, 0));
}

// Each frame closes a share of 10 x dt of the angle still left, so the swing slows down as it
// nears the target. At 60 frames per second the share is 1/6, and two frames give 90 x (1 - 25/36)
// = 27.5 degrees.
TEST_F(PinTest, SwingPinBlendsTowardsTargetAnglesAndBack) {
  GameObject* o = Point("Swing", {0, 0});
  o->tag = "Pin";
  o->AddComponent<BoxCollider2D>();
  auto* pin = o->AddComponent<PinPullerType2>();
  pin->targetPoint = Point("SwingTarget", {0, 0}, 90);
  Frames(2);
  Tap({0, 0});
  // Two frames: 90 * (1 - (1 - 10/60)^2).
  float f = 10 * kDt;
  EXPECT_NEAR(o->transform().rotation(), 90 * (1 - (1 - f) * (1 - f)), 1e-3);
  Frames(120);
  EXPECT_NEAR(o->transform().rotation(), 90, 1e-2);
  Tap({0, 0});
  Frames(120);
  EXPECT_NEAR(o->transform().rotation(), 0, 1e-2);
  // A long frame (10 x dt >= 1) takes the whole remaining difference at once.
  Tap({0, 0});
  // Here 10 x 0.15 is 1.5, so the share has to be held at 1. Unclamped, the swing would go from
  // 27.5 to about 121 degrees.
  engine().Frame(0.15f);
  EXPECT_NEAR(o->transform().rotation(), 90, 1e-3);
}

// The blend works on plain numbers and not on the shortest arc. From 350 to 10 the difference is
// -340, and two frames take off 11/36 of it, which leaves about 246 degrees. The short way would
// have given about 356.
TEST_F(PinTest, SwingBlendsDegreesAsReportedSoItTakesTheLongWay) {
  GameObject* o = Point("Swing", {0, 0}, 350);
  o->tag = "Pin";
  o->AddComponent<BoxCollider2D>();
  auto* pin = o->AddComponent<PinPullerType2>();
  pin->targetPoint = Point("SwingTarget", {0, 0}, 10);
  Frames(2);
  Tap({0, 0});
  // Brings the angle into 0 to 360 first, so a rotation reported as a negative number compares the
  // same.
  float r = std::fmod(o->transform().rotation() + 360.0f, 360.0f);
  EXPECT_LT(r, 350);  // went down from 350 towards 10, not up through 0
  EXPECT_GT(r, 200);
}

// Adds a path scene to the pin setup. The object that is tapped and the object that walks are
// separate and far apart, so taps keep aiming at one fixed spot while the mover travels.
class PathTest : public PinTest {
 protected:
  PinPathMover* MakePath(bool orientation) {
    GameObject* o = Point("PathPin", {-3, 5});
    o->tag = "Pin";
    o->AddComponent<BoxCollider2D>();
    auto* m = o->AddComponent<PinPathMover>();
    mover = Point("Mover", {-4, 0});
    m->pathMoveObj = mover;
    // An L-shaped path of two legs, 6 units right and then 6 up. At 0.2 units per frame a leg
    // takes 30 steps, which is what the frame counts in the tests are based on.
    m->pathPoints = {Point("P0", {-4, 0}), Point("P1", {2, 0}), Point("P2", {2, 6})};
    m->pathOrientation = orientation;
    return m;
  }
  void ExpectAt(Vec2 p) {
    EXPECT_NEAR(mover->transform().position().x, p.x, 1e-4);
    EXPECT_NEAR(mover->transform().position().y, p.y, 1e-4);
  }
  // Set by MakePath, which has to run before ExpectAt or a direct use.
  GameObject* mover = nullptr;
};

TEST_F(PathTest, WalksForwardToTheLastPointThenBackToTheFirst) {
  auto* m = MakePath(false);
  Frames(2);
  Tap({-3, 5});
  // 0.2 units per frame, one step per frame: the first step finds it already at P0.
  Frames(8);
  Vec3 p = mover->transform().position();
  // The tap's two frames and these eight make ten, and the first is spent on P0, which leaves nine
  // steps: -4 + 1.8 = -2.2.
  EXPECT_NEAR(p.x, -4 + 9 * 0.2f, 1e-3);
  EXPECT_NEAR(p.y, 0, 1e-4);
  Frames(80);
  ExpectAt({2, 6});
  EXPECT_FALSE(m->pinTriggered);  // idle by itself at the end
  // The index rests on the last point and not past it, so the next tap can walk back from there.
  EXPECT_EQ(m->myPathIndex, 2);
  Tap({-3, 5});
  Frames(100);
  ExpectAt({-4, 0});
  EXPECT_FALSE(m->pinTriggered);
  EXPECT_EQ(m->myPathIndex, 0);
}

TEST_F(PathTest, ReversedMidPathFinishesThePointItWasHeadingForFirst) {
  auto* m = MakePath(false);
  Frames(2);
  Tap({-3, 5});
  Frames(40);  // on the way up from P1 to P2
  Vec3 p = mover->transform().position();
  // These guard the setup: x is exactly 2 only on the second leg, and the limits on y keep the tap
  // clear of both corners.
  ASSERT_EQ(p.x, 2.0f);
  ASSERT_GT(p.y, 0.1f);
  ASSERT_LT(p.y, 5.9f);
  Tap({-3, 5});
  // Still climbs: the point it was approaching is P2.
  EXPECT_GT(mover->transform().position().y, p.y);
  // Enough for the rest of the climb and the full 60 steps back.
  Frames(120);
  ExpectAt({-4, 0});
  EXPECT_FALSE(m->pinTriggered);
}

TEST_F(PathTest, ArrowKeysWalkThePathWithoutATap) {
  auto* m = MakePath(false);
  Frames(2);
  Input().Push({InputEvent::Type::KeyDown, {}, Key::Right});
  Frames(15);
  Input().Push({InputEvent::Type::KeyUp, {}, Key::Right});
  Frames(1);
  Vec3 p = mover->transform().position();
  // Of the 15 frames with the key down the first is spent on P0, so 14 steps count: -4 + 2.8 =
  // -1.2. The frame that brings the release adds no step.
  EXPECT_NEAR(p.x, -4 + 14 * 0.2f, 1e-3);
  EXPECT_FALSE(m->pinTriggered);
  Frames(10);
  EXPECT_EQ(mover->transform().position(), p);  // keys released: it stays
  Input().Push({InputEvent::Type::KeyDown, {}, Key::Left});
  // The key is still down long after the path is used up, so this also shows that the mover stops
  // at P0.
  Frames(100);
  ExpectAt({-4, 0});
}

// After the tap's two frames and 55 more the mover is close to 5 units up the second leg, which
// leaves the rotation time to settle after the corner. Going back it is not flipped round: it
// faces along the path as on the way out.
TEST_F(PathTest, OrientationTurnsTheObjectTowardsItsTravel) {
  MakePath(true);
  Frames(2);
  Tap({-3, 5});
  Frames(55);  // well up the climb from P1 to P2: facing 90 degrees
  EXPECT_NEAR(WrapAngle(mover->transform().rotation()), 90, 2);
  Tap({-3, 5});
  Frames(100);  // back along x towards P0: atan2(0, -1) - 180 = 0
  EXPECT_NEAR(WrapAngle(mover->transform().rotation()), 0, 2);
}

TEST_F(PathTest, StoppedPlayFreezesThePath) {
  MakePath(false);
  Frames(2);
  Tap({-3, 5});
  Frames(3);
  // By now the mover has left P0 and is between points, so standing still is due to the flag and
  // not to a finished path.
  GameManager::gameActive = false;
  Vec3 p = mover->transform().position();
  Frames(10);
  EXPECT_EQ(mover->transform().position(), p);
}

}  // namespace
