/*
 * Checks the components that animate UI objects when they are shown: pop-in, pulse, slide-in, fade
 * and looped scaling. Each test sets a component's fields first and activates the object last,
 * because enabling it applies the start state. Frames are then stepped by hand and the transform
 * or colour is compared with the expected point in the animation. Several tests hide and show the
 * object again to see what restarts and what is kept.
 */
#include "shell/FadeEffectHandler.h"
#include "shell/LoopScaleTweenAnim.h"
#include "shell/MoveTweenAnim.h"
#include "shell/ScaleTween.h"
#include "shell/ScaleTweenAnim.h"

#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

class UiTweenAnimTest : public UiTestScene {};

TEST_F(UiTweenAnimTest, PopInFollowsTheSpringCurve) {
  GameObject* o = Make("Popup");
  auto* a = o->AddComponent<ScaleTweenAnim>();
  a->DefaultScaleValue = {2, 2, 1};
  a->AnimTime = 0.5f;
  o->SetActive(true);
  EXPECT_EQ(o->transform().localScale(), Vec3(0, 0, 1));
  float maxSeen = 0;
  // Thirty frames of 1/60 s make up the 0.5 s AnimTime, so f / 30 is the progress: frames 6, 15
  // and 24 sample the curve at 0.2, 0.5 and 0.8. The maximum is tracked because the overshoot is
  // gone by the last frame.
  for (int f = 1; f <= 30; ++f) {
    engine().Frame(1.0f / 60);
    float x = o->transform().localScale().x;
    maxSeen = std::max(maxSeen, x);
    if (f == 6 || f == 15 || f == 24) {
      EXPECT_NEAR(x, EaseValue(Ease::Spring, 0, 2, f / 30.0f), 1e-3f) << "frame " << f;
    }
  }
  EXPECT_GT(maxSeen, 2.0f) << "the spring overshoots";
  EXPECT_NEAR(o->transform().localScale().x, 2, 1e-4f);
  EXPECT_FLOAT_EQ(o->transform().localScale().z, 1);
  EXPECT_EQ(a->Animcount, 1);
}

TEST_F(UiTweenAnimTest, OncePerSceneAnimatesOnlyTheFirstEnable) {
  GameObject* o = Make("Popup");
  auto* a = o->AddComponent<ScaleTweenAnim>();
  a->IsAnimOncePerSceneActive = true;
  o->SetActive(true);
  Run(1);
  o->SetActive(false);
  // No frame follows, so a restarted pop-in would still show its zero start scale here.
  o->SetActive(true);
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1)) << "no second pop-in";
}

TEST_F(UiTweenAnimTest, DisabledButtonNeverPulses) {
  GameObject* o = Make("Btn");
  o->AddComponent<Button>()->interactable = false;
  o->AddComponent<ScaleTween>();
  o->SetActive(true);
  Run(0.5f);
  // Becoming interactable while already shown must not start the pulse.
  o->GetComponent<Button>()->interactable = true;
  Run(1);
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1));

  // The counterpart with an enabled button shows that the pulse does move the scale, so the check
  // above means something.
  GameObject* p = Make("Btn2");
  p->AddComponent<Button>();
  p->AddComponent<ScaleTween>();
  p->SetActive(true);
  Run(0.5f);
  EXPECT_GT(p->transform().localScale().x, 1.01f);
}

TEST_F(UiTweenAnimTest, SlideInRecapturesAnElementDesignedAtTheOrigin) {
  GameObject* o = Make("Panel");
  o->AddComponent<RectTransform>();
  auto* m = o->AddComponent<MoveTweenAnim>();
  m->_moveMode = MoveTweenAnim::eMOVE_MODE::Left;
  m->tweenType = Ease::Linear;
  o->SetActive(true);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, -1000);
  Run(0.6f);
  EXPECT_NEAR(o->transform().localPosition().x, 0, 1e-3f);
  o->SetActive(false);
  o->transform().SetLocalPosition({0, 40, 0});  // moved while hidden
  o->SetActive(true);
  // The first capture was (0, 0, 0), which counts as not yet captured, so the second enable takes
  // the new place as the target.
  EXPECT_EQ(m->_InitialPosition, Vec3(0, 40, 0)) << "an origin position is captured again";
  Run(0.6f);
  EXPECT_NEAR(o->transform().localPosition().y, 40, 1e-3f);
}

TEST_F(UiTweenAnimTest, FadesStartFromTheirModeAndEndAtTheAmount) {
  struct Case {
    FadeEffectHandler::eFADE_MODE mode;
    float amount, start;
  };
  const Case cases[] = {{FadeEffectHandler::eFADE_MODE::fadeOut, 0, 1}, {FadeEffectHandler::eFADE_MODE::FadeIn, 1, 0}};
  for (const Case& c : cases) {
    GameObject* o = Make("G");
    auto* img = o->AddComponent<Image>();
    img->color = Color(0.2f, 0.4f, 0.6f, 0.5f);
    auto* f = o->AddComponent<FadeEffectHandler>();
    f->_fademode = c.mode;
    f->fadeAmount = c.amount;
    f->fadeTime = 1;
    f->fadeDelay = 0.5f;
    o->SetActive(true);
    // The mode's start alpha replaces the image's own 0.5 as soon as it is enabled, before the
    // delay has run.
    EXPECT_FLOAT_EQ(img->color.a, c.start);
    Run(0.5f);
    EXPECT_NEAR(img->color.a, c.start, 1e-3f) << "waits for its delay";
    // At 1.0 s in total, 0.5 s of delay and half of the 1 s fade have passed, hence alpha 0.5. The
    // tolerance of 0.02 allows for about one frame's step, 1/60.
    Run(0.5f);
    EXPECT_NEAR(img->color.a, 0.5f, 0.02f) << "linear";
    Run(0.6f);
    EXPECT_NEAR(img->color.a, c.amount, 1e-4f);
    EXPECT_FLOAT_EQ(img->color.r, 0.2f);
  }
}

TEST_F(UiTweenAnimTest, LoopSqueezeRestartsFromOneOnEveryEnable) {
  GameObject* o = Make("L");
  auto* l = o->AddComponent<LoopScaleTweenAnim>();
  l->_delay = 0.2f;
  o->SetActive(true);
  // With the 0.2 s delay this stops 0.25 s into the squeeze, so the object is hidden at a scale
  // other than one and the reset can be seen.
  Run(0.45f);
  EXPECT_GT(o->transform().localScale().x, 1.01f);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 1, 1));
}

}  // namespace
