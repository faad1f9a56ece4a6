/*
 * Runs a page's show and hide animation on its element sets. Enabling the page blocks its buttons,
 * starts the slide, fade and scale tweens together, and sets a timer for totalDelay, summed in
 * Awake, that unblocks the buttons. TweenOutAllElements sends the sliding sets back off and sets a
 * second timer, on which OnCompleteTween puts the elements back and switches the page off. The two
 * directions share the elements' local positions: the way in takes the current position as the
 * resting place, so the way out has to restore it.
 */
#include "shell/UIBase.h"

#include "platform/render/object_tweens.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(UIBase) {
  t.Base<CommonUIActions>();
  t.Field("topElements", &UIBase::topElements);
  t.Field("bottomElements", &UIBase::bottomElements);
  t.Field("leftElements", &UIBase::leftElements);
  t.Field("rightElements", &UIBase::rightElements);
  t.Field("onlyFadeElements", &UIBase::onlyFadeElements);
  t.Field("AnimElements", &UIBase::AnimElements);
  t.Field("scaleElements", &UIBase::scaleElements);
  t.Field("momentEaseIn", &UIBase::momentEaseIn);
  t.Field("momentEaseOut", &UIBase::momentEaseOut);
  t.Field("needBtnOpenSound", &UIBase::needBtnOpenSound);
  t.Field("totalDelay", &UIBase::totalDelay);
  t.Field("buttons", &UIBase::buttons);
  t.Field("needTweenOut", &UIBase::needTweenOut);
  t.Field("needFade", &UIBase::needFade);
  t.Field("IsScaleAnim", &UIBase::IsScaleAnim);
  t.Op("TweenInAllElements", &UIBase::TweenInAllElements);
  t.Op("TweenOutAllElements", &UIBase::TweenOutAllElements);
  t.Op("ActiveButtons", &UIBase::ActiveButtons);
  t.Op("DeActiveButtons", &UIBase::DeActiveButtons);
  t.Op("ScaleLoopObjects", &UIBase::ScaleLoopObjects);
  t.Op("StopScaleLoopObjects", &UIBase::StopScaleLoopObjects);
  t.Op("ScaleAllElements", &UIBase::ScaleAllElements);
  t.Op("OnCompleteTween", &UIBase::OnCompleteTween);
}

namespace {

// The side each sliding set comes from and leaves to, in local units.
Vec3 Side(const UIBase& b, const UiElementSet& s) {
  // Sets are told apart by address, so pass the member itself; a copy would fall through to the
  // right-hand side.
  if (&s == &b.topElements) return {0, 1, 0};
  if (&s == &b.bottomElements) return {0, -1, 0};
  if (&s == &b.leftElements) return {-1, 0, 0};
  return {1, 0, 0};
}

template <class F>
void ForEachElement(const UiElementSet& s, F&& f) {
  // Empty references are skipped but still use up an index, so the stagger of later elements does
  // not shift.
  for (size_t k = 0; k < s.elements.size(); ++k)
    if (GameObject* e = s.elements[k].get()) f(e, k);
}

}  // namespace

// The sum must be ready before TweenInAllElements hands totalDelay to its timer.
void UIBase::Awake() { CalcTotalPageDelayToSettle(); }

void UIBase::OnEnable() {
  leaving_ = false;
  DeActiveButtons();
  TweenInAllElements();
}

void UIBase::CalcTotalPageDelayToSettle() {
  // Once per component: a copy keeps the sum it was made with.
  if (settled_) return;
  settled_ = true;
  for (const UiElementSet* s : {&topElements, &bottomElements, &leftElements, &rightElements, &onlyFadeElements}) {
    for (size_t k = 0; k < s->elements.size(); ++k) {
      // The sets play side by side but their times are added up, so the sum errs on the long side.
      // A set of two with the defaults adds 0 + 0.4 + 2 * 0.01 = 0.42 s. scaleElements are not
      // counted.
      if (k == 0) totalDelay += s->Delay + s->time;
      totalDelay += s->elementsDelay;
    }
  }
}

void UIBase::TweenInAllElements() {
  for (UiElementSet* s : {&topElements, &bottomElements, &leftElements, &rightElements}) {
    // Despite its name, this flag decides whether the top set slides in.
    if (s == &topElements && !needBtnOpenSound) continue;
    Vec3 side = Side(*this, *s);
    ForEachElement(*s, [&](GameObject* e, size_t k) {
      float dk = s->DelayOf(k);
      if (s->needFade) FadeIn(e, dk, s->time);
      // With a rest y of 200 and a distance of 500, a top element jumps to 700 and travels back to
      // 200.
      Vec3 rest = e->transform().localPosition();
      e->transform().SetLocalPosition(rest + side * s->distance);
      PlayTween(MoveLocalTo(e, rest, s->time).SetDelay(dk).SetEase(momentEaseIn));
    });
  }
  ForEachElement(onlyFadeElements, [&](GameObject* e, size_t k) {
    FadeIn(e, onlyFadeElements.DelayOf(k), onlyFadeElements.time);
  });
  ScaleAllElements();
  InvokeRealtime("ActiveButtons", totalDelay, [this] { ActiveButtons(); });
}

void UIBase::FadeIn(GameObject* element, float delay, float time) {
  // The page's needFade overrules the needFade of each set.
  if (!needFade || !element) return;
  auto fade = [&](Graphic* g) {
    g->color.a = 0;
    PlayTween(AlphaTo(g, 1, time).SetDelay(delay).SetEase(momentEaseIn));
  };
  // Called from the page's OnEnable, before its children count as active.
  for (Image* i : element->GetComponentsInChildren<Image>(true)) fade(i);
  for (Text* t : element->GetComponentsInChildren<Text>(true)) fade(t);
}

void UIBase::FadeOut(GameObject* element, float /*delay*/, float time) {
  if (!element) return;
  for (Image* i : element->GetComponentsInChildren<Image>(true)) PlayTween(AlphaTo(i, 0, time).SetEase(momentEaseOut));
  for (Text* t : element->GetComponentsInChildren<Text>(true)) PlayTween(AlphaTo(t, 0, time).SetEase(momentEaseOut));
}

void UIBase::ScaleAllElements() {
  ForEachElement(scaleElements, [&](GameObject* e, size_t k) {
    e->transform().SetLocalScale({0, 0, 0});
    PlayTween(ScaleTo(e, {1, 1, 1}, scaleElements.time).SetDelay(scaleElements.DelayOf(k)).SetEase(momentEaseIn));
  });
}

void UIBase::TweenOutAllElements() {
  if (!needTweenOut) {
    // Without a slide nothing has moved, so there is no position to restore and leaving_ stays
    // untouched.
    gameObject()->SetActive(false);
    return;
  }
  float t = 0;
  for (UiElementSet* s : {&topElements, &bottomElements, &leftElements, &rightElements}) {
    Vec3 side = Side(*this, *s);
    ForEachElement(*s, [&](GameObject* e, size_t k) {
      if (s->needFade) FadeOut(e, 0, s->time);
      PlayTween(MoveLocalTo(e, e->transform().localPosition() + side * s->distance, s->time).SetEase(momentEaseOut));
      // Counted once per set, not per element: four sets of 0.4 s give 1.6, and the page goes off
      // after 1.8 s.
      if (k == 0) t += s->time;
    });
  }
  ForEachElement(onlyFadeElements, [&](GameObject* e, size_t k) {
    FadeOut(e, 0, onlyFadeElements.time);
    if (k == 0) t += onlyFadeElements.time;
  });
  leaving_ = true;
  InvokeRealtime("OnCompleteTween", t + 0.2, [this] { OnCompleteTween(); });
}

// Takes off the offset that TweenOutAllElements added, so call it only after that slide has ended;
// otherwise the elements end up displaced.
void UIBase::OnCompleteTween() {
  for (UiElementSet* s : {&topElements, &bottomElements, &leftElements, &rightElements}) {
    Vec3 side = Side(*this, *s);
    ForEachElement(*s, [&](GameObject* e, size_t) {
      e->transform().SetLocalPosition(e->transform().localPosition() - side * s->distance);
    });
  }
  leaving_ = false;
  gameObject()->SetActive(false);
}

void UIBase::ActiveButtons() {
  // No earlier state is remembered: a listed button that was disabled for another reason is
  // enabled too.
  for (auto& b : buttons)
    if (Button* x = b.get()) x->SetInteractable(true);
}

void UIBase::DeActiveButtons() {
  for (auto& b : buttons)
    if (Button* x = b.get()) x->SetInteractable(false);
}

void UIBase::ScaleLoopObjects() {
  if (!IsScaleAnim) return;
  ForEachElement(AnimElements, [&](GameObject* e, size_t) {
    Vec3 s = e->transform().localScale();
    // The pulse grows from the current scale, 1 to 1.1 for instance, so starting again in
    // mid-pulse would build on an enlarged size.
    PlayTween(ScaleTo(e, s * 1.1f, AnimElements.time > 0 ? AnimElements.time : 0.4f).SetLoops(-1, LoopType::PingPong));
  });
}

void UIBase::StopScaleLoopObjects() {
  // Completing an endless ping-pong leg leaves the element at one end of the pulse;
  // stopping leaves it where it is, which the next show's scale pass resets anyway.
  ForEachElement(AnimElements, [&](GameObject* e, size_t) { StopTweens(e, false, kTweenTransform); });
}
