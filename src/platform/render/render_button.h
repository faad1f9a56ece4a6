#pragma once
// Button: a clickable interface element and its click bindings written in assets.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf {

// A click binding written in assets: the target object's component operation with its argument.
// `component` matches the type or any of its base types; an operation taking a component gets
// the first component of `argObject` of the type it takes. `component` "GameObject" with op
// "SetActive" and a bool switches the target itself.
struct ButtonBinding {
  Ref<GameObject> target;
  std::string component;  // type name on the target
  std::string op;         // registered operation
  Var arg;                // int, bool, float or string
  Ref<GameObject> argObject;  // for operations taking a component: its object
};

// Runs designer-written bindings in order (a button's clicks, a controller's notifications).
// `who` names the caller in the log lines of bindings whose target or operation is gone.
void InvokeBindings(const std::vector<ButtonBinding>& bindings, const std::string& who);

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  bool IsInteractable() const;  // own flag and every CanvasGroup above
  void SetInteractable(bool on) { interactable = on; }
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs the bindings then the code listeners (also used by scripted taps).
  void Click();

 private:
  std::vector<std::function<void()>> listeners_;
};

// Designer value: a JSON object.
template <>
struct FieldTraits<ButtonBinding> {
  static constexpr bool kHasRefs = true;
  static bool Set(ButtonBinding& f, const Var& v, FieldContext& ctx, std::string& err);
  static Var Get(const ButtonBinding& f);
  static void Remap(ButtonBinding& f, const std::function<Object*(Object*)>& map);
};

}  // namespace pf
