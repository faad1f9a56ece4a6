#pragma once
// A page that animates itself: when switched on it slides, fades and scales its
// elements in and keeps its buttons blocked until they have settled; closing
// slides them out and then switches the page off.
#include <vector>

#include "platform/time/tween.h"
#include "shell/CommonUIActions.h"
#include "shell/UiElementSet.h"

namespace pf { class Button; }

class UIBase : public CommonUIActions {
 public:
  UiElementSet topElements, bottomElements, leftElements, rightElements, onlyFadeElements, AnimElements,
      scaleElements;
  pf::Ease momentEaseIn = pf::Ease::OutBack;
  pf::Ease momentEaseOut = pf::Ease::OutBounce;
  bool needBtnOpenSound = true;
  float totalDelay = 0;
  std::vector<pf::Ref<pf::Button>> buttons;
  bool needTweenOut = true;
  bool needFade = true;
  bool IsScaleAnim = false;

  void Awake() override;
  void OnEnable() override;

  void CalcTotalPageDelayToSettle();
  void TweenInAllElements();
  void TweenOutAllElements();
  void OnCompleteTween();
  // Sliding out: still active, hidden when the slide ends.
  bool Leaving() const { return leaving_; }
  void ActiveButtons();
  void DeActiveButtons();
  void ScaleAllElements();
  void ScaleLoopObjects();
  void StopScaleLoopObjects();
  void FadeIn(pf::GameObject* element, float delay, float time);
  void FadeOut(pf::GameObject* element, float delay, float time);

 private:
  bool leaving_ = false;
  bool settled_ = false;  // totalDelay already includes the sets
};
