#pragma once
// Animator: visual states of an object driven by bool parameters and triggers.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace pf {

// Bool parameters and triggers; the visual states are described in assets:
// each state names a parameter and value, the children to show and hide (paths
// below the animator's object), an optional wiggle (rotation swing in degrees at
// a rate) while it holds, and an optional fade of the object's alpha.
//  * A bool state holds while the bool has `value` (a bool never set is false);
//    whenever a parameter changes, every holding state is applied in list order,
//    so a later state wins over an earlier one on the same child.
//  * A trigger state (its parameter is a fired trigger, `value` true) applies
//    once; applying consumes the trigger. A trigger no state uses stays set
//    until ResetTrigger, as nothing consumed it.
//  * A state with an empty parameter is the entry state: applied on enable.
//  * The wiggle of the last holding bool state swings the object's local
//    rotation around its rotation before the wiggle: base + deg * sin(2 pi rate t).
//    When no wiggling state holds any more the base rotation comes back.
//  * alpha >= 0: the object's CanvasGroup (else its Graphics, else its
//    SpriteRenderers) fade to that alpha over fadeTime seconds (0: at once).
//  * A disabled animator keeps what it is told and applies it when enabled.
struct AnimatorState {
  std::string parameter;
  bool value = true;
  std::vector<std::string> show;
  std::vector<std::string> hide;
  float wiggleDegrees = 0;
  float wiggleRate = 0;
  float alpha = -1;
  float fadeTime = 0;
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  void SetBool(const std::string& name, bool v);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Collides() const;
  void Apply(bool entry);
  void ApplyState(const AnimatorState& s);
  void SetAlpha(float a);
  float CurrentAlpha() const;
  std::vector<std::pair<std::string, bool>> bools_;
  std::vector<std::string> triggers_;
  float wigglePhase_ = 0;
  float baseRotation_ = 0;
  bool haveBase_ = false;
  int wiggle_ = -1;  // index of the wiggling state, -1: none
  bool fading_ = false;
  float fadeFrom_ = 1, fadeTo_ = 1, fadeTime_ = 0, fadeT_ = 0;
};

// Designer value: a JSON object.
template <>
struct FieldTraits<AnimatorState> {
  static constexpr bool kHasRefs = false;
  static bool Set(AnimatorState& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const AnimatorState& f);
};

}  // namespace pf
