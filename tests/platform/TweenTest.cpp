/*
 * Checks the easing curves as plain functions, then a tween service that moves values over time
 * and reports through callbacks. The curve tests compare ends, hand-worked points and symmetry.
 * The service tests share a fixture: each adds tweens, advances time by calling Update by hand
 * with a scaled and an unscaled frame time, and then inspects what the setters and completion
 * callbacks wrote. Time comes in through Update's arguments, so results are exact and need no
 * clock. The later tests have callbacks stop, add or update tweens while a step is running, where
 * order matters most.
 */
#include "platform/time/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"

using namespace pf;

namespace {

// Tolerance for values computed partway through a curve. End values are mostly compared with
// EXPECT_EQ instead, because a finished tween must land on its target without rounding error.
constexpr float kEps = 1e-5f;

// ---------------------------------------------------------------- ease curves

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExceptPunch) {
  for (int i = 0; i < kEaseCount; ++i) {
    // The dereference relies on each number from 0 to kEaseCount - 1 naming a curve; a gap in the
    // numbering would dereference an empty result.
    Ease e = *EaseFromInt(i);
    SCOPED_TRACE(EaseName(e));
    EXPECT_NEAR(EaseCurve(e, 0.0f), 0.0f, kEps);
    // Punch returns to its start, so its curve ends at 0 and the 3-to-7 range below ends at 3
    // instead of 7.
    EXPECT_NEAR(EaseCurve(e, 1.0f), e == Ease::Punch ? 0.0f : 1.0f, 1e-4f);
    // Exact ends, and out-of-range or NaN progress is clamped.
    float end = e == Ease::Punch ? 3.0f : 7.0f;
    EXPECT_EQ(EaseValue(e, 3.0f, 7.0f, 0.0f), 3.0f);
    EXPECT_EQ(EaseValue(e, 3.0f, 7.0f, 1.0f), end);
    EXPECT_EQ(EaseValue(e, 3.0f, 7.0f, -2.0f), 3.0f);
    EXPECT_EQ(EaseValue(e, 3.0f, 7.0f, 5.0f), end);
    // NaN compares false with every number, so a clamp made of plain comparisons could let it
    // through; it has to count as the start.
    EXPECT_EQ(EaseValue(e, 3.0f, 7.0f, NAN), 3.0f);
  }
}

// Pins both directions of the mapping. The accepted numbers run from 0 to 32, so -1 and 33 are the
// nearest values outside and must give an empty result.
TEST(EaseTest, NumbersAndNamesFollowTheDesignerTable) {
  EXPECT_EQ(EaseFromInt(0), Ease::InQuad);
  EXPECT_EQ(EaseFromInt(21), Ease::Linear);
  EXPECT_EQ(EaseFromInt(22), Ease::Spring);
  EXPECT_EQ(EaseFromInt(24), Ease::OutBounce);
  EXPECT_EQ(EaseFromInt(32), Ease::Punch);
  EXPECT_FALSE(EaseFromInt(-1));
  EXPECT_FALSE(EaseFromInt(33));
  EXPECT_STREQ(EaseName(Ease::InOutElastic), "easeInOutElastic");
  EXPECT_STREQ(EaseName(Ease::Spring), "spring");
  EXPECT_EQ(LoopTypeFromInt(2), LoopType::PingPong);
  EXPECT_FALSE(LoopTypeFromInt(3));
}

// f(v) = (sin(v*pi*(0.2 + 2.5 v^3)) * (1 - v)^2.2 + v) * (1 + 1.2 (1 - v)), worked by hand.
TEST(EaseTest, SpringAtHandComputedPoints) {
  // The formula gives 0 at v = 0 and 1 at v = 1, where the (1 - v) factors vanish, so both ends
  // are compared exactly.
  EXPECT_EQ(EaseValue(Ease::Spring, 2.0f, 6.0f, 0.0f), 2.0f);
  EXPECT_EQ(EaseValue(Ease::Spring, 2.0f, 6.0f, 1.0f), 6.0f);
  // v = 0.5: sin(0.25625 pi) = 0.720949, 0.5^2.2 = 0.217638 -> (0.156904 + 0.5) * 1.6 = 1.051046.
  EXPECT_NEAR(EaseCurve(Ease::Spring, 0.5f), 1.05102f, 1e-4f);
  // The range is 4 wide, so the curve's error is multiplied by 4 and the tolerance grows from 1e-4
  // to 4e-4 with it.
  EXPECT_NEAR(EaseValue(Ease::Spring, 2.0f, 6.0f, 0.5f), 2.0f + 4.0f * 1.05102f, 4e-4f);
  // v = 0.25: sin(0.0597656 pi) = 0.186659, 0.75^2.2 = 0.530877 -> (0.099093 + 0.25) * 1.9 = 0.663277.
  EXPECT_NEAR(EaseCurve(Ease::Spring, 0.25f), 0.66328f, 1e-4f);
  // It overshoots on the way in, and settles from above.
  EXPECT_GT(EaseCurve(Ease::Spring, 0.9f), 1.0f);
}

// One sample: the curve's value at progress t, for a motion from 0 to 1.
struct Point { Ease ease; float t; float expected; };
class EasePointTest : public ::testing::TestWithParam<Point> {};
TEST_P(EasePointTest, MatchesTheStandardCurve) {
  const Point& p = GetParam();
  EXPECT_NEAR(EaseCurve(p.ease, p.t), p.expected, 1e-5f) << EaseName(p.ease) << " at " << p.t;
}
// Most samples are simple powers. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, OutQuart at 0.5 is 1 -
// 0.5^4 = 0.9375, OutExpo at 0.5 is 1 - 2^-5 = 0.96875, and InCirc at 0.6 is 1 - sqrt(1 - 0.36) =
// 0.2. InBounce at 0.5 is OutBounce mirrored: 1 - 0.765625 = 0.234375.
INSTANTIATE_TEST_SUITE_P(
    Points, EasePointTest,
    ::testing::Values(Point{Ease::Linear, 0.3f, 0.3f}, Point{Ease::InQuad, 0.5f, 0.25f},
                      Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
                      Point{Ease::InOutQuad, 0.75f, 0.875f}, Point{Ease::InCubic, 0.5f, 0.125f},
                      Point{Ease::OutQuart, 0.5f, 0.9375f}, Point{Ease::InQuint, 0.5f, 0.03125f},
                      Point{Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)}, Point{Ease::OutExpo, 0.5f, 0.96875f},
                      Point{Ease::InCirc, 0.6f, 0.2f},
                      // The bounce touches 1 at the end of its first arc and rebounds to 0.765625.
                      Point{Ease::OutBounce, 1.0f / 2.75f, 1.0f}, Point{Ease::OutBounce, 0.5f, 0.765625f},
                      Point{Ease::InBounce, 0.5f, 0.234375f},
                      // Back dips below the start by the usual 1.70158 constant.
                      Point{Ease::InBack, 0.5f, -0.0876975f},
                      // Elastic, period 0.3: crosses the end value a quarter period in.
                      Point{Ease::OutElastic, 0.075f, 1.0f}, Point{Ease::InOutElastic, 0.5f, 0.5f}));

TEST(EaseTest, InAndOutAreMirrorImagesAndInOutPassesTheMiddle) {
  // Each row holds the in, out and in-out form of one family, in that order; the checks below pick
  // them by index.
  const Ease triples[][3] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},       {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack},       {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}};
  for (const auto& tr : triples) {
    SCOPED_TRACE(EaseName(tr[0]));
    for (float t : {0.1f, 0.37f, 0.5f, 0.8f}) {
      // An in curve is its out curve turned half a circle about (0.5, 0.5). For InQuad at 0.1:
      // 0.01 = 1 - OutQuad(0.9) = 1 - 0.99.
      EXPECT_NEAR(EaseCurve(tr[0], t), 1.0f - EaseCurve(tr[1], 1.0f - t), 1e-5f);
      // The in-out form must be its own mirror image, so its second half is the first half turned
      // around.
      EXPECT_NEAR(EaseCurve(tr[2], t), 1.0f - EaseCurve(tr[2], 1.0f - t), 1e-5f);
    }
    EXPECT_NEAR(EaseCurve(tr[2], 0.5f), 0.5f, 1e-5f);
  }
}

TEST(EaseTest, PunchSwingsAroundTheStartAndComesBack) {
  // vibrato 1: three half-swings of a third each, peaks 1, -2/3 * elasticity, 1/3.
  EXPECT_NEAR(PunchCurve(1.0f / 6.0f, 1, 1.0f), 1.0f, kEps);
  // Progress 0.5 is the middle of the second half-swing, which runs from 1/3 to 2/3. It points
  // backwards, so elasticity 0.5 halves its peak of -2/3 to -1/3.
  EXPECT_NEAR(PunchCurve(0.5f, 1, 0.5f), -2.0f / 3.0f * 0.5f, kEps);
  // The third half-swing goes forward again, with its peak at 5/6.
  EXPECT_NEAR(PunchCurve(5.0f / 6.0f, 1, 1.0f), 1.0f / 3.0f, kEps);
  // Half-swings meet at the rest position, so the boundary at 1/3 reads 0.
  EXPECT_NEAR(PunchCurve(1.0f / 3.0f, 1, 1.0f), 0.0f, kEps);
  // Elasticity above 1 is clamped; 0 means no back swing at all.
  EXPECT_NEAR(PunchCurve(0.5f, 1, 2.0f), -2.0f / 3.0f, kEps);
  EXPECT_NEAR(PunchCurve(0.5f, 1, 0.0f), 0.0f, kEps);
  // vibrato 0: one push out and back.
  EXPECT_NEAR(PunchCurve(0.5f, 0, 1.0f), 1.0f, kEps);
  // Both ends must be exactly 0, or a punched value would keep a small offset after the tween.
  EXPECT_EQ(PunchCurve(0.0f, 4, 1.0f), 0.0f);
  EXPECT_EQ(PunchCurve(1.0f, 4, 1.0f), 0.0f);
  // The designer ease uses the default shape, scaled by end - start.
  float peak = 1.0f / (2.0f * (2 * kDefaultPunchVibrato + 1));
  // Vibrato n gives 2n + 1 half-swings of equal width, and the first peaks at half its width,
  // hence the divisor. The curve is 1 there, so the value is 1 + 0.5 * 1 = 1.5.
  EXPECT_NEAR(EaseValue(Ease::Punch, 1.0f, 1.5f, peak), 1.5f, kEps);
}

// ---------------------------------------------------------------- service

class TweenServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log output and history are shared by the whole process. Clearing the history stops a message
    // left by an earlier test from satisfying a LogHistory() search in a later one.
    SetLogToStderr(false);
    ClearLogHistory();
  }
  void TearDown() override { SetLogToStderr(true); }

  // A scalar tween writing into `v` and counting its calls.
  TweenDesc Scalar(uint64_t key, float from, float to, float duration) {
    // The callbacks capture the fixture, so several Scalar tweens in one test write the same v and
    // add to the same counters.
    return TweenDesc::Floats(key, {from}, {to}, duration, [this](const float* x) {
      v = x[0];
      ++sets;
    }).OnComplete([this] { ++completes; });
  }

  TweenService svc;
  // Lies outside the ranges that the Scalar tweens here cover, so an untouched v can't pass for a
  // written one.
  float v = -100.0f;
  int sets = 0;
  int completes = 0;
};

TEST_F(TweenServiceTest, ThreeChannelsReachTheEndExactlyAndCompleteOnce) {
  float out[3] = {};
  int done = 0;
  TweenId id = svc.Add(TweenDesc::Floats(7, {0, 0, 0}, {1, 2, 4}, 1.0f, [&](const float* x) {
                         std::copy(x, x + 3, out);
                       }).SetEase(Ease::Linear).OnComplete([&] { ++done; }));
  ASSERT_TRUE(id);
  EXPECT_TRUE(svc.IsTweening(7));
  svc.Update(0.25f, 0.25f);
  EXPECT_NEAR(out[0], 0.25f, kEps);
  EXPECT_NEAR(out[1], 0.5f, kEps);
  EXPECT_NEAR(out[2], 1.0f, kEps);
  svc.Update(0.5f, 0.5f);
  svc.Update(0.5f, 0.5f);  // overshoots the duration: clamps to the end
  // The last frame runs 0.25 past the duration, yet the values equal the targets exactly instead
  // of overshooting.
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], 4.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(svc.IsTweening(7));
  EXPECT_FALSE(svc.IsActive(id));
  EXPECT_EQ(svc.Count(), 0);
  // One more frame after the end shows that a finished tween doesn't complete twice.
  svc.Update(1.0f, 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenServiceTest, DefaultEaseIsOutQuad) {
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f));
  svc.Update(0.5f, 0.5f);
  // OutQuad at half time is 1 - 0.5^2 = 0.75; a linear default would give 0.5.
  EXPECT_NEAR(v, 0.75f, kEps);
}

// One playback script: step i advances the tween by steps[i] seconds and must leave it at
// values[i].
struct LoopCase {
  // Becomes part of the test's name, so it has to be unique and made of characters gtest accepts
  // there.
  const char* name;
  LoopType type;
  // Number of legs to play: -1 repeats without end, and 0 plays once like 1.
  int loops;
  std::vector<float> steps;
  std::vector<float> values;  // after each step
  // Also tells whether the tween should be gone afterwards: 0 marks an endless one that must still
  // be counted.
  int completes;
};

// Uses WithParamInterface rather than TestWithParam because TweenServiceTest already derives from
// testing::Test, and a second Test base would be ambiguous.
class TweenLoopTest : public TweenServiceTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, PlaysTheLegsInOrder) {
  const LoopCase& c = GetParam();
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type));
  // An ASSERT, since the loop indexes values by the position in steps and would read past the end
  // if they differed in length.
  ASSERT_EQ(c.steps.size(), c.values.size());
  for (size_t i = 0; i < c.steps.size(); ++i) {
    svc.Update(c.steps[i], c.steps[i]);
    EXPECT_NEAR(v, c.values[i], kEps) << "after step " << i;
  }
  EXPECT_EQ(completes, c.completes);
  EXPECT_EQ(svc.Count(), c.completes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(
        LoopCase{"NoneIgnoresTheCount", LoopType::None, 5, {0.5f, 0.5f, 0.5f}, {0.5f, 1.0f, 1.0f}, 1},
        LoopCase{"RestartTwice", LoopType::Loop, 2, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f, 1.0f}, 1},
        LoopCase{"ZeroMeansOnce", LoopType::Loop, 0, {0.5f, 0.5f}, {0.5f, 1.0f}, 1},
        LoopCase{"PingPongThereAndBack", LoopType::PingPong, 2, {0.5f, 0.5f, 0.25f, 0.25f, 0.5f},
                 {0.5f, 1.0f, 0.75f, 0.5f, 0.0f}, 1},
        LoopCase{"PingPongForever", LoopType::PingPong, -1, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f},
                 {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.75f}, 0},
        LoopCase{"RestartForever", LoopType::Loop, -1, {0.75f, 0.5f, 1.0f}, {0.75f, 0.25f, 0.25f}, 0},
        // One long frame skips whole legs and keeps the remainder.
        LoopCase{"LongFrameSkipsLegs", LoopType::PingPong, 3, {2.25f, 1.0f}, {0.25f, 1.0f}, 1},
        LoopCase{"LongFrameForever", LoopType::PingPong, -1, {5.25f}, {0.75f}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenServiceTest, DelayedTweenStartsFromTheValueAtItsStart) {
  float x = 5.0f;
  int gets = 0;
  svc.Add(TweenDesc::Floats(3, {0.0f}, {10.0f}, 1.0f, [&](const float* p) { x = p[0]; ++sets; })
              .SetEase(Ease::Linear)
              .SetDelay(1.0f)
              .FromCurrent([&](float* out) { out[0] = x; ++gets; }));
  svc.Update(0.5f, 0.5f);
  // During the delay the tween neither reads nor writes its target, so other code may move it
  // freely.
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(gets, 0);
  x = 8.0f;  // something else moves it during the delay
  svc.Update(0.5f, 0.5f);
  // The delay is used up here, and the getter's 8 replaces the 0 given to Floats. The target 10 is
  // absolute, so half time gives 8 + 2 * 0.5 = 9. The getter must not run again, or the tween
  // would chase its own output.
  EXPECT_EQ(gets, 1);
  EXPECT_NEAR(x, 8.0f, kEps);
  svc.Update(0.5f, 0.5f);
  EXPECT_NEAR(x, 9.0f, kEps);
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(gets, 1);
}

TEST_F(TweenServiceTest, TimeLeftOverFromTheDelayCarriesIntoTheMotion) {
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(1.0f));
  // 1.0 of the frame pays for the delay and the remaining 0.5 moves the value, so the result
  // doesn't depend on how frames fall.
  svc.Update(1.5f, 1.5f);
  EXPECT_NEAR(v, 0.5f, kEps);
}

TEST_F(TweenServiceTest, RelativeTargetIsAddedToTheStartValue) {
  float y = 2.0f;
  svc.Add(TweenDesc::Floats(1, {0.0f}, {1.5f}, 1.0f, [&](const float* p) { y = p[0]; })
              .SetRelative()
              .SetDelay(0.5f)
              .FromCurrent([&](float* out) { out[0] = y; }));
  y = 3.0f;
  svc.Update(0.5f, 0.5f);
  svc.Update(1.0f, 1.0f);
  // The start is read when the delay ends, not at Add: 3 + 1.5 = 4.5, where the earlier value
  // would give 3.5.
  EXPECT_EQ(y, 4.5f);
}

TEST_F(TweenServiceTest, StopAllWithCompleteJumpsToTheEndAndFiresOnce) {
  svc.Add(Scalar(4, 0.0f, 1.0f, 2.0f).SetEase(Ease::Linear));
  float w = 0.0f;
  int wDone = 0;
  // An endless pulse on its way back ends where its current leg ends.
  svc.Add(TweenDesc::Floats(4, {0.0f}, {1.0f}, 1.0f, [&](const float* p) { w = p[0]; })
              .SetEase(Ease::Linear)
              .SetLoops(-1, LoopType::PingPong)
              .OnComplete([&] { ++wDone; }));
  float u = 0.0f;
  svc.Add(TweenDesc::Floats(5, {0.0f}, {1.0f}, 2.0f, [&](const float* p) { u = p[0]; }));  // other target
  svc.Update(0.5f, 0.5f);
  svc.Update(0.75f, 0.75f);  // pulse now in leg 1, at 0.75
  EXPECT_NEAR(w, 0.75f, kEps);
  EXPECT_EQ(svc.StopAll(4, true), 2);
  // Leg 1 runs from 1 back to 0. An endless loop has no final leg, so completing it settles on the
  // end of the current one.
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(wDone, 1);
  EXPECT_FALSE(svc.IsTweening(4));
  EXPECT_TRUE(svc.IsTweening(5));
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_LT(u, 1.0f);
  // The tween under key 5 kept its own time through the stop: 0.5 + 0.75 + 1.0 passes its duration
  // of 2.
  svc.Update(1.0f, 1.0f);
  EXPECT_EQ(u, 1.0f);
  EXPECT_EQ(wDone, 1);
  EXPECT_EQ(w, 0.0f);
}

TEST_F(TweenServiceTest, CompletingAFiniteLoopLandsOnItsFinalLeg) {
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f).SetLoops(2, LoopType::PingPong));
  svc.Update(0.5f, 0.5f);  // first leg, heading to 1
  svc.StopAll(1, true);
  // Unlike the endless case, a finite loop goes to the end of its last leg even though the current
  // leg heads to 1.
  EXPECT_EQ(v, 0.0f);  // there and back ends at the start
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenServiceTest, CompletingADelayedTweenStartsItFirst) {
  float x = 2.0f;
  int gets = 0, done = 0;
  svc.Add(TweenDesc::Floats(1, {0.0f}, {3.0f}, 1.0f, [&](const float* p) { x = p[0]; })
              .SetRelative()
              .SetDelay(5.0f)
              .FromCurrent([&](float* out) { out[0] = x; ++gets; })
              .OnComplete([&] { ++done; }));
  // Completing has to read the start value first: 2 + 3 = 5. Skipping that would add the offset to
  // the placeholder 0 and give 3.
  EXPECT_EQ(svc.StopAll(1, true), 1);
  EXPECT_EQ(gets, 1);
  EXPECT_EQ(x, 5.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenServiceTest, StopAllWithoutCompleteLeavesTheValueAndFiresNothing) {
  TweenId id = svc.Add(Scalar(4, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear));
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(svc.StopAll(4, false), 1);
  svc.Update(0.5f, 0.5f);
  EXPECT_NEAR(v, 0.5f, kEps);
  // The one call came from the first Update. Stopping without completing must not write the value
  // again.
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(svc.IsActive(id));
  EXPECT_EQ(svc.Count(), 0);
  EXPECT_FALSE(svc.Stop(id));  // already gone
}

TEST_F(TweenServiceTest, KeyZeroIsNoTargetAndIsReachedOnlyById) {
  TweenId id = svc.Add(Scalar(0, 0.0f, 1.0f, 1.0f));
  EXPECT_EQ(svc.StopAll(0, false), 0);
  // The explicit type picks the overload that takes a key rather than the one that takes a
  // TweenId.
  EXPECT_EQ(svc.Pause(uint64_t{0}), 0);
  EXPECT_FALSE(svc.IsTweening(0));
  EXPECT_EQ(svc.Count(), 1);
  // The id still reaches it, and passing true jumps to the end value and fires the completion.
  EXPECT_TRUE(svc.Stop(id, true));
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenServiceTest, KindMaskSelectsSomeTweensOfATarget) {
  // Each kind is a separate bit, so a mask can name one kind or several.
  constexpr uint32_t kMove = 1, kColour = 2;
  svc.Add(Scalar(9, 0.0f, 1.0f, 1.0f).SetKind(kMove));
  svc.Add(Scalar(9, 0.0f, 1.0f, 1.0f).SetKind(kColour));
  EXPECT_EQ(svc.Pause(9, kMove), 1);
  EXPECT_TRUE(svc.IsTweening(9, kColour));
  EXPECT_EQ(svc.StopAll(9, false, kColour), 1);
  EXPECT_FALSE(svc.IsTweening(9, kColour));
  // A paused tween still counts as tweening; without a mask, as in the next check, the kind
  // doesn't matter.
  EXPECT_TRUE(svc.IsTweening(9, kMove));
  EXPECT_TRUE(svc.IsTweening(9));
}

TEST_F(TweenServiceTest, PausedTweensHoldStillAndResumeWhereTheyWere) {
  svc.Add(Scalar(2, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f));
  float other = 0.0f;
  svc.Add(TweenDesc::Floats(3, {0.0f}, {1.0f}, 1.0f, [&](const float* p) { other = p[0]; }).SetEase(Ease::Linear));
  svc.Update(0.25f, 0.25f);
  EXPECT_EQ(svc.Pause(uint64_t{2}), 1);
  svc.Update(5.0f, 5.0f);  // neither the delay nor the motion advance
  EXPECT_EQ(sets, 0);
  EXPECT_TRUE(svc.IsTweening(2));
  EXPECT_EQ(other, 1.0f);
  EXPECT_EQ(svc.Resume(uint64_t{2}), 1);
  svc.Update(0.5f, 0.5f);  // 0.25 left of the delay, then 0.25 of motion
  EXPECT_NEAR(v, 0.25f, kEps);
}

TEST_F(TweenServiceTest, PauseAndResumeById) {
  TweenId id = svc.Add(Scalar(2, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear));
  EXPECT_TRUE(svc.Pause(id));
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(sets, 0);
  EXPECT_TRUE(svc.Resume(id));
  svc.Update(0.5f, 0.5f);
  EXPECT_NEAR(v, 0.5f, kEps);
  // A default TweenId names no tween, so the call reports false.
  EXPECT_FALSE(svc.Pause(TweenId{}));
}

TEST_F(TweenServiceTest, TimeScaleZeroStopsAllButUnscaledTweens) {
  float real = 0.0f;
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f));
  svc.Add(TweenDesc::Floats(2, {0.0f}, {1.0f}, 1.0f, [&](const float* p) { real = p[0]; })
              .SetEase(Ease::Linear)
              .SetIgnoreTimeScale());
  // The first argument is scaled time and the second real time, so this is a game frozen for three
  // frames of 0.25. Only the tween that ignores the time scale moves, to 0.75.
  for (int i = 0; i < 3; ++i) svc.Update(0.0f, 0.25f);
  EXPECT_EQ(sets, 0);
  EXPECT_NEAR(real, 0.75f, kEps);
  svc.Update(0.5f, 0.5f);  // scaled time again: the delay counts from here
  EXPECT_NEAR(v, 0.25f, kEps);
}

TEST_F(TweenServiceTest, BadFrameTimesMoveNothing) {
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f).SetLoops(-1, LoopType::PingPong));
  svc.Update(NAN, NAN);
  svc.Update(-1.0f, -1.0f);
  // Infinite time is hardest on an endless loop, as there is no leg it could land on. The frame is
  // dropped and the tween stays alive.
  svc.Update(INFINITY, INFINITY);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(svc.Count(), 1);
}

TEST_F(TweenServiceTest, CallbackStoppingALaterTweenKeepsItFromStepping) {
  float b = 0.0f;
  int bSets = 0;
  // The first tween is stepped before the second, so this stop reaches key 2 earlier in the same
  // Update. The second must then be skipped although it was active when the frame began.
  svc.Add(TweenDesc::Value(1, 0.0f, 1.0f, 1.0f, [&](float) { svc.StopAll(2, false); }));
  svc.Add(TweenDesc::Floats(2, {0.0f}, {1.0f}, 1.0f, [&](const float* p) { b = p[0]; ++bSets; }));
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(bSets, 0);
  EXPECT_FALSE(svc.IsTweening(2));
  EXPECT_EQ(svc.Count(), 1);
}

TEST_F(TweenServiceTest, SetterCompletingItsOwnTargetFinishesOnceAndStops) {
  std::vector<float> seen, reported;
  int done = 0;
  svc.Add(TweenDesc::Floats(5, {0.0f}, {1.0f}, 1.0f, [&](const float* p) {
            seen.push_back(p[0]);
            // StopAll calls this setter again with the end value before it returns. By then seen
            // holds three entries, so the test for exactly 2 keeps the nested call from stopping
            // again.
            if (seen.size() == 2) svc.StopAll(5, true);
          })
              .SetEase(Ease::Linear)
              .OnUpdate([&](float x) { reported.push_back(x); })
              .OnComplete([&] { ++done; }));
  svc.Update(0.25f, 0.25f);
  svc.Update(0.25f, 0.25f);  // stops itself mid-step: jumps to 1 and completes
  svc.Update(0.25f, 0.25f);
  ASSERT_EQ(seen.size(), 3u);  // 0.25, 0.5, then the jump to the end
  EXPECT_EQ(seen.back(), 1.0f);
  // The interrupted step must not report its stale value after the end value.
  EXPECT_EQ(reported, (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(svc.Count(), 0);
}

TEST_F(TweenServiceTest, TweenAddedByACallbackStartsNextFrame) {
  // The fish swims one way, then its completion starts the move back.
  std::vector<float> path;
  // A std::function lets the completion callback call swim again, with from and to exchanged. The
  // callbacks hold it by reference, so it has to outlive the updates that run them.
  std::function<void(float, float)> swim = [&](float from, float to) {
    svc.Add(TweenDesc::Floats(8, {from}, {to}, 1.0f, [&](const float* p) { path.push_back(p[0]); })
                .SetEase(Ease::Linear)
                .OnComplete([&, from, to] { if (path.size() < 6) swim(to, from); }));
  };
  swim(0.0f, 1.0f);
  svc.Update(1.0f, 1.0f);
  EXPECT_EQ(path, (std::vector<float>{1.0f}));  // the new leg got no step in the frame it was made
  EXPECT_EQ(svc.Count(), 1);
  EXPECT_TRUE(svc.IsTweening(8));
  // The return leg goes from 1 to 0, and its first half second brings it to 0.5.
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(path, (std::vector<float>{1.0f, 0.5f}));
}

TEST_F(TweenServiceTest, StopAllDoesNotTouchTweensItsCallbacksStart) {
  svc.Add(Scalar(6, 0.0f, 1.0f, 1.0f).OnComplete([&] { svc.Add(Scalar(6, 5.0f, 6.0f, 1.0f)); }));
  // The completion adds a tween under the same key while StopAll is running. Only the one present
  // at the call is counted and stopped; picking up new ones could go on forever with callbacks
  // that restart themselves.
  EXPECT_EQ(svc.StopAll(6, true), 1);
  EXPECT_TRUE(svc.IsTweening(6));
  svc.Update(0.5f, 0.5f);
  // The replacement runs from 5 to 6, so a value above 5 proves that it is the one moving.
  EXPECT_GT(v, 5.0f);
}

TEST_F(TweenServiceTest, KillAllFromACallbackEndsEverything) {
  // Empties the service while Update is still stepping through it; the second tween must not get
  // its step afterwards.
  svc.Add(TweenDesc::Value(1, 0.0f, 1.0f, 1.0f, [&](float) { svc.KillAll(); }));
  svc.Add(Scalar(2, 0.0f, 1.0f, 1.0f));
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(svc.Count(), 0);
}

TEST_F(TweenServiceTest, KillWhereKeepsSurvivorsOfASceneLoad) {
  svc.Add(Scalar(1, 0.0f, 1.0f, 1.0f));
  svc.Add(Scalar(2, 0.0f, 1.0f, 1.0f));
  svc.Add(Scalar(3, 0.0f, 1.0f, 1.0f));
  // The predicate returns true for keys to kill, so 1 and 3 go and 2 survives. Killing doesn't
  // fire completions, as the last check shows.
  EXPECT_EQ(svc.KillWhere([](uint64_t key) { return key != 2; }), 2);
  EXPECT_EQ(svc.Count(), 1);
  EXPECT_TRUE(svc.IsTweening(2));
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenServiceTest, NestedUpdateFromACallbackIsRefused) {
  int steps = 0;
  svc.Add(TweenDesc::Value(1, 0.0f, 1.0f, 10.0f, [&](float) {
    ++steps;
    // Each step would trigger another one if this were allowed. The call is refused with a log
    // message, so the setter runs once.
    svc.Update(1.0f, 1.0f);
  }));
  svc.Update(0.5f, 0.5f);
  EXPECT_EQ(steps, 1);
  EXPECT_NE(LogHistory().find("inside a tween callback"), std::string::npos);
}

TEST_F(TweenServiceTest, ThrowingCallbackKillsOnlyItsTween) {
  svc.Add(TweenDesc::Value(1, 0.0f, 1.0f, 1.0f, [](float) { throw std::runtime_error("boom"); }));
  svc.Add(Scalar(2, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear));
  // The exception must not leave Update: the throwing tween is dropped and logged, and the next
  // one still gets its step in this frame.
  svc.Update(0.5f, 0.5f);
  EXPECT_FALSE(svc.IsTweening(1));
  EXPECT_NEAR(v, 0.5f, kEps);
  EXPECT_NE(LogHistory().find("boom"), std::string::npos);
}

TEST_F(TweenServiceTest, MalformedDescsAreRejected) {
  float from[5] = {}, to[5] = {};
  // Too many channels, none at all, and lists of different lengths each give a false id and leave
  // nothing in the service.
  EXPECT_FALSE(svc.Add(TweenDesc::Floats(1, 5, from, to, 1.0f, [](const float*) {})));
  EXPECT_FALSE(svc.Add(TweenDesc::Floats(1, 0, from, to, 1.0f, [](const float*) {})));
  EXPECT_FALSE(svc.Add(TweenDesc::Floats(1, {1.0f, 2.0f}, {1.0f}, 1.0f, [](const float*) {})));
  EXPECT_EQ(svc.Count(), 0);
  // An ease number that no curve has falls back to the default instead of misbehaving.
  TweenDesc d = Scalar(1, 0.0f, 1.0f, 1.0f);
  d.ease = static_cast<Ease>(99);
  ASSERT_TRUE(svc.Add(d));
  svc.Update(0.5f, 0.5f);
  // 0.75 at half time is the OutQuad value, which shows which curve replaced the unknown number.
  EXPECT_NEAR(v, 0.75f, kEps);
}

TEST_F(TweenServiceTest, ZeroDurationFinishesOnTheFirstStep) {
  svc.Add(Scalar(1, 0.0f, 1.0f, 0.0f).SetLoops(3, LoopType::PingPong));
  // With no duration, elapsed time can't be divided into legs, so all three are played at once. An
  // odd count ends at the far side.
  svc.Update(0.01f, 0.01f);
  EXPECT_EQ(v, 1.0f);  // three legs: there, back, there
  EXPECT_EQ(completes, 1);
  // NaN or negative times count as zero.
  svc.Add(Scalar(1, 0.0f, 2.0f, NAN).SetDelay(-3.0f));
  svc.Update(0.01f, 0.01f);
  EXPECT_EQ(v, 2.0f);
}

TEST_F(TweenServiceTest, BackwardsPunchSettlesOnTheBaseValue) {
  // A star punched by 3 with one vibration, played backwards: small swings first, the big one
  // last, then rest on its own scale.
  float base[3] = {1, 1, 1}, amp[3] = {3, 3, 3};
  float scale[3] = {};
  int done = 0;
  // The elasticity of 2 is clamped to 1, and one vibration gives three half-swings of 0.2 seconds
  // each.
  svc.Add(TweenDesc::Punch(11, 3, base, amp, 0.6f, 1, 2.0f, [&](const float* p) { std::copy(p, p + 3, scale); })
              .SetReverse()
              .OnComplete([&] { ++done; }));
  svc.Update(0.1f, 0.1f);  // progress 1/6, reversed 5/6: the last, smallest swing
  // The curve at 5/6 is 1/3, scaled by the amplitude and added to the base: 1 + 3 / 3 = 2.
  EXPECT_NEAR(scale[0], 1.0f + 3.0f / 3.0f, 1e-4f);
  svc.Update(0.4f, 0.4f);  // progress 5/6, reversed 1/6: the full push
  EXPECT_NEAR(scale[1], 4.0f, 1e-4f);
  svc.Update(0.1f, 0.1f);
  // Played backwards, the punch ends at curve position 0, which is rest as well, so the base value
  // comes back exactly.
  EXPECT_EQ(scale[0], 1.0f);
  EXPECT_EQ(scale[2], 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenServiceTest, PunchAroundTheCurrentValue) {
  float s = 2.0f;
  float zero = 0.0f, amp = 0.5f;
  svc.Add(TweenDesc::Punch(1, 1, &zero, &amp, 1.0f, 0, 1.0f, [&](const float* p) { s = p[0]; })
              .FromCurrent([&](float* out) { out[0] = s; }));
  svc.Update(0.5f, 0.5f);
  // Vibrato 0 is a single push that peaks at half time, giving 2 + 0.5 = 2.5.
  EXPECT_NEAR(s, 2.5f, kEps);
  svc.Update(0.5f, 0.5f);
  // The base was read once at the start. Had it been read again after the setter changed s, the
  // tween would settle near 2.5 instead of 2.
  EXPECT_EQ(s, 2.0f);
}

TEST(TweenGlobalTest, OneSharedService) {
  // Callers must all get the same object, or a tween added through one call couldn't be stopped or
  // stepped through another.
  EXPECT_EQ(&Tweens(), &Tweens());
}

}  // namespace
