#pragma once
// InputField: a one-line text field of the interface.
#include <string>

#include "platform/render/render.h"

namespace pf {

// A one-line text field: a press on it focuses it; typed characters and
// backspace then edit `text` (shown by `textComponent`).
class InputField : public Component {
 public:
  std::string text;
  Ref<Text> textComponent;
  int characterLimit = 32;
  void SetText(const std::string& t);
  bool isFocused() const { return focused_.get() == this; }
  void ActivateInputField() { focused_ = this; }
  void Update() override;
  void OnDisable() override;

 private:
  static Ref<InputField> focused_;
};

}  // namespace pf
